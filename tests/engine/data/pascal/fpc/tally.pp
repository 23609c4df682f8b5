program Tally;
{ Free Pascal's default mode: objects, no classes; "class" and "try" are plain names here. }

{$mode fpc}

type
  PCounter = ^TCounter;
  TCounter = object
    Total: LongInt;
    constructor Init;
    procedure Add(N: LongInt); virtual;
    destructor Done; virtual;
  end;

var
  Class, Try: Integer;   { not reserved in this mode }
  C: TCounter;
  Line: String;
  Code: Word;

constructor TCounter.Init;
begin
  Total := 0;
end;

procedure TCounter.Add(N: LongInt);
begin
  Inc(Total, N);
end;

destructor TCounter.Done;
begin
end;

operator + (const A: TCounter; N: LongInt) R: TCounter;
begin
  R := A;
  R.Add(N);
end;

function Parse(const S: String; out Value: LongInt): Boolean; inline;
var
  E: Word;
begin
  Val(S, Value, E);
  Parse := E = 0;
end;

var
  N: LongInt;
begin
  C.Init;
  Class := 1; Try := 2;
  while not Eof(Input) do
  begin
    ReadLn(Line);
    if Parse(Line, N) then
      C := C + N
    else
      WriteLn(StdErr, 'not a number: ''', Line, '''');
  end;
  case C.Total of
    0: WriteLn('nothing');
    1..9: WriteLn('a few: ', C.Total);
  else
    WriteLn('many: ', C.Total, ' ($', HexStr(C.Total, 8), ')');
  end;
  C.Done;
end.

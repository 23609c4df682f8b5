program Screen;
{ Turbo Pascal 7: direct video memory, an interrupt handler and inline assembler. }

{$M 16384,0,655360}
{$F+}

uses Dos, Crt;

type
  TCell = record
    Ch: Char;
    Attr: Byte;
  end;
  TScreen = array[1..25, 1..80] of TCell;

var
  Video: TScreen absolute $B800:$0000;
  OldTimer: Pointer;
  Ticks: LongInt;
  Property, Operator: Integer;  (* plain names in this mode *)

procedure Timer; interrupt;
begin
  Inc(Ticks);
  inline($9C/$FF/$1E/OldTimer);
end;

procedure Cls(Attr: Byte); assembler;
asm
  MOV AX, $B800
  MOV ES, AX
  XOR DI, DI
  MOV CX, 2000
  MOV AH, Attr
  MOV AL, ' '
  REP STOSW
end;

procedure Put(X, Y: Integer; const S: String);
var
  I: Integer;
begin
  for I := 1 to Length(S) do
    with Video[Y, X + I - 1] do
    begin
      Ch := S[I];
      Attr := $1F;
    end;
end;

begin
  GetIntVec($1C, OldTimer);
  SetIntVec($1C, @Timer);
  Cls($17);
  Put(30, 12, 'Hello from 1992'#33);
  repeat until KeyPressed or (Ticks > 18 * 5);
  SetIntVec($1C, OldTimer);
end.

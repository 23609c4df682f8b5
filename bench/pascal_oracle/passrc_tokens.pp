{ Lists the tokens Free Pascal's scanner library (fcl-passrc, unit PScanner) reads in a source, for
  bench/pascal_oracle/compare.py to hold our runs against. One token a line, tab-separated:
    ROW  COLUMN  MODE  KIND  TEXT
  ROW and COLUMN where the token starts in the named file (tokens of included files are left out),
  MODE the scanner's mode there, KIND comment, string, number or word, TEXT the token with tabs and
  line ends written as \t and \n. Include files that cannot be found read as empty; an error ends the
  list where it happens, with a line "error MESSAGE".
  Usage: passrc_tokens FILE MODE   (MODE: FPC, OBJFPC, DELPHI or TP, the mode to start in) }
program passrc_tokens;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes, PScanner;

type
  { Missing include files read as empty, so one missing file does not end the list. }
  TLenientResolver = class(TFileResolver)
  public
    function FindIncludeFile(const AName: string): TLineReader; override;
  end;

function TLenientResolver.FindIncludeFile(const AName: string): TLineReader;
begin
  Result := inherited FindIncludeFile(AName);
  if Result = nil then
    Result := TStringStreamLineReader.Create(AName, '');
end;

function Escaped(const S: string): string;
begin
  Result := StringReplace(S, '\', '\\', [rfReplaceAll]);
  Result := StringReplace(Result, #9, '\t', [rfReplaceAll]);
  Result := StringReplace(Result, #13, '', [rfReplaceAll]);
  Result := StringReplace(Result, #10, '\n', [rfReplaceAll]);
end;

function ModeName(S: TPascalScanner): string;
begin
  if msDelphi in S.CurrentModeSwitches then Result := 'delphi'
  else if msObjfpc in S.CurrentModeSwitches then Result := 'objfpc'
  else if msTP7 in S.CurrentModeSwitches then Result := 'tp'
  else if msFpc in S.CurrentModeSwitches then Result := 'fpc'
  else Result := 'other';
end;

var
  Resolver: TLenientResolver;
  Scanner: TPascalScanner;
  Token: TToken;
  Kind, FileName, Define: string;
  Out: TextFile;
begin
  if ParamCount <> 2 then
  begin
    WriteLn(StdErr, 'usage: passrc_tokens FILE MODE');
    Halt(2);
  end;
  Assign(Out, '');
  Rewrite(Out);
  Resolver := TLenientResolver.Create;
  Resolver.BaseDirectory := ExtractFilePath(ExpandFileName(ParamStr(1)));
  Resolver.AddIncludePath(Resolver.BaseDirectory);
  Scanner := TPascalScanner.Create(Resolver);
  try
    try
      Scanner.SkipComments := False;
      Scanner.SkipWhiteSpace := True;
      Scanner.SetCompilerMode(ParamStr(2));
      { What the compiler defines for itself on Linux for x86-64, so that the same code is active. }
      for Define in ['FPC', 'VER3', 'VER3_2', 'VER3_2_2', 'CPUX86_64', 'CPUAMD64', 'CPU64', 'LINUX', 'UNIX',
        'ENDIAN_LITTLE', 'FPC_LITTLE_ENDIAN', 'FPC_HAS_TYPE_DOUBLE', 'FPC_HAS_TYPE_SINGLE'] do
        Scanner.AddDefine(Define);
      Scanner.OpenFile(ParamStr(1));
      FileName := Scanner.CurFilename;
      repeat
        Token := Scanner.FetchToken;
        if GetEnvironmentVariable('PASSRC_DEBUG') <> '' then
          WriteLn(Out, '# ', Ord(Token), ' ', Scanner.CurTokenPos.FileName, ' ', Scanner.CurTokenPos.Row, ' ', Scanner.CurTokenString);
        if Scanner.CurTokenPos.FileName <> FileName then
          Continue;
        case Token of
          tkComment: Kind := 'comment';
          tkString, tkChar: Kind := 'string';  // tkChar: a string of one character, or ^A
          tkNumber: Kind := 'number';
          tkIdentifier, tkabsolute..tkxor: Kind := 'word';
        else
          Continue;
        end;
        WriteLn(Out, Scanner.CurTokenPos.Row, #9, Scanner.CurTokenPos.Column, #9, ModeName(Scanner), #9, Kind,
          #9, Escaped(Scanner.CurTokenString));
      until Token = tkEOF;
    except
      on E: Exception do
        WriteLn(Out, 'error'#9, Escaped(E.Message));
    end;
  finally
    Scanner.Free;
    Resolver.Free;
  end;
  Close(Out);
end.

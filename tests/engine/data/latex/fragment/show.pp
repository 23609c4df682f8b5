{$mode objfpc}
procedure Show(const S: string);
begin
  WriteLn('a line kept whole with --no-wrap, past the text width into the margin: ', S);
end;

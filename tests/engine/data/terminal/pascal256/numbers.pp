{$mode objfpc}
program Numbers;
const
  N = $FF + 12;
  S = 'text';
begin
  WriteLn(1);
  WriteLn(2);
  WriteLn(3);
  WriteLn(4);
  WriteLn(5);
end.

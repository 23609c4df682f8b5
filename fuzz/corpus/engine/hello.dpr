program Hello;

{$APPTYPE CONSOLE}

uses
  SysUtils, Shapes;

var
  S: TShape;
begin
  // A square of side 3
  S := TSquare.Create(3);
  try
    WriteLn('Area: ', S.Area:0:2);
  finally
    S.Free;
  end;
end.

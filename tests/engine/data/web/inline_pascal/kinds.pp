{$APPTYPE CONSOLE} program Kinds; // a line comment
(* a star comment
   over two lines *) uses SysUtils;
procedure Q(const S: string); overload; { brace }
var N: Integer = $FF; F: Double = 1.5e3;
begin
  asm
    nop
  end;
  Q('it''s <b> & {x} \y' + #13#10); N := 10 div 3;
end.

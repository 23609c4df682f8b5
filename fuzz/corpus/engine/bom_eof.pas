program P; { open brace(* star *) // line
begin s := 'it''s'; end. after
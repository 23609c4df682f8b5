unit U;
(* never closed
{ nested { brace
x := a < b & c > d; \ end.
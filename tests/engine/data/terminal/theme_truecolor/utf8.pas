unit Utf8; { é ß ø € ✓ }
const C1 = '2J';
  Wide = '日本';	x
begin end.

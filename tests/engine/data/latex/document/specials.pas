program Specials; { every character TeX treats specially }
const
  TeX = '\ { } $ & # ^ _ ~ %';
  Ligatures = '`` '' " -- --- ,, << >> !` ?` | @';
	Tabbed = 1;	{ a tab after 11 columns }
  Western = 'é ë ß ø € ÀÉÑÖÜ ŒœŠš “quoted” „ – —';
  Latin1 = '¡¢£¤¥¦§¨©ª«¬®¯°±´µ¶·¸º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏĞÑÒÓÔÕÖ×ØÙÚÛÜİŞßàáâãäåæçèéêëìíîïğñòóôõö÷øùúûüışÿ';
  Long = 'a line far longer than the page is wide, so that it wraps at the margin with a mark and goes on indented below';
  NoSpaces = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';
begin
  if A <> B then WriteLn(TeX, Ligatures); // done
end.

unit Controls;
{ A comment that goes on
  over two lines } interface
	const Tab = 'a	b';	// a tab after 10 columns
  Esc = '[31m'; Bell = ''; Del = '';
  Quotes = '“café” € › ';
(* star *) begin end.

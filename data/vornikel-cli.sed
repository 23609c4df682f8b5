# help2man knows only an English usage line and English headings. This gives the Dutch page its Dutch
# headings, the "Gebruik:" line of --help its own synopsis section and the "Afsluitstatus:" paragraph its
# own section, so the page follows --help without repeating it by hand.
s/^\.SH NAME$/.SH NAAM/
/^\.SH DESCRIPTION$/ {
  N
  s/^\.SH DESCRIPTION\nGebruik: \(.*\)$/.SH OVERZICHT\n\1\n.SH BESCHRIJVING/
}
/^\.PP$/ {
  N
  s/^\.PP\nAfsluitstatus: /.SH AFSLUITSTATUS\n/
}

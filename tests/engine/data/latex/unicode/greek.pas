unit Greek; { Ελληνικά, Кириллица, ─│┌┐, ™ … ² }
const Alpha = 'αβγ'; Ya = 'Я';
begin end.

unit Groeten;

{ Groeten in het Nederlands: café, € 5, 😀 }

interface

const
  Welkom = 'Welkom in het café';

implementation

end.

unit Oud;
{ 8-bit: café, € 5, naïef }
const S = 'déjà vu';
end.

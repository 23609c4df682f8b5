program Mixed;
{ CR LF, then CR alone }begin
  (* LF alone,
     and a comment left open at the end
// unclosed
end. this is never read
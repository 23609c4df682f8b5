unit Shapes;

(* Simple shapes, to show what the converter does:
   reserved words in bold, comments in blue italics. *)

interface

type
  TShape = class
  public
    function Area: Double; virtual; abstract;
  end;

  TSquare = class(TShape)
  private
    FSide: Double;
  public
    constructor Create(ASide: Double);
    function Area: Double; override;
  end;

implementation

constructor TSquare.Create(ASide: Double);
begin
  inherited Create;
  FSide := ASide; { a side below 0 is not checked }
end;

function TSquare.Area: Double;
begin
  if (FSide<0) and not (FSide>=0) then
    Result := 0
  else
    Result := FSide * FSide; // width times height
end;

end.

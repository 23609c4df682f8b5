{ Bestandsnaam: sample.pas
  Een eenheid om het lezen van de documenten te toetsen; opmerkingen in UTF-8: café, €, Ω, 😀 }
unit Sample;

{$mode objfpc}{$H+}

interface

uses
  SysUtils, Classes;

type
  TShape = class(TObject)
  private
    FName: string; // the name shown to people
    FSides: Integer;
  public
    constructor Create(const AName: string; ASides: Integer);
    function Describe: string; virtual;
    property Name: string read FName write FName;
  end;

  TSquare = class(TShape)
    function Describe: string; override;
  end;

(* A block comment
   that spans lines,

   with an empty line inside and a brace { that does not nest *)

implementation

constructor TShape.Create(const AName: string; ASides: Integer);
begin
  inherited Create;
  FName := AName;
  FSides := ASides;
end;

function TShape.Describe: string;
var
  i: Integer;
begin
  Result := FName + ' has ' + IntToStr(FSides) + ' sides';
  if (FSides <> 0) and (FSides < 100) then
    for i := 1 to FSides do
      Result := Result + '.'
  else
    Result := Result + ' {not a comment} (* nor this *) // nor this';
  Result := Result + ' \ ' + 'naïve';
end;

function TSquare.Describe: string;
begin
  Result := inherited Describe; {trailing comment}
  case FSides of
    4: Result := Result + '!';
  end;
  while False do ;
  repeat until True;
  with Self do try
    Exit;
  finally
    FreeAndNil(Self);
  end;
end;

end.

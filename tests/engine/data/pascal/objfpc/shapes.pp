{ Shapes in Free Pascal's object mode.
  { A nested comment: Free Pascal's own modes count the braces. }
  Still inside the outer comment. }
unit Shapes;

{$mode objfpc}{$H+}
{$modeswitch advancedrecords}

interface

uses
  Classes, SysUtils, Math;

type
  TPoint2 = record
    X, Y: Double;
    class operator +(const A, B: TPoint2): TPoint2;
    function Length: Double;
  end;

  generic TStack<T> = class
  private
    FItems: array of T;
    FCount: SizeInt;
  public
    procedure Push(const Item: T);
    function Pop: T;
    property Count: SizeInt read FCount;
  end;

  TIntStack = specialize TStack<Integer>;

  TShape = class abstract
  protected
    function GetArea: Double; virtual; abstract;
  public
    property Area: Double read GetArea;
  end;

  TCircle = class(TShape)
  private
    FRadius: Double;
  protected
    function GetArea: Double; override;
  published
    property Radius: Double read FRadius write FRadius nodefault;
  end;

operator * (const P: TPoint2; K: Double): TPoint2;

const
  Flags = %10100101;
  Perms = &755;
  Big = 1.5E+10;
  Tab = #9;
  Letters = ['a'..'z', 'A'..'Z'];

implementation

(* Star comments nest as well here: (* inner *) and still a comment *)

class operator TPoint2.+(const A, B: TPoint2): TPoint2;
begin
  Result.X := A.X + B.X;
  Result.Y := A.Y + B.Y;
end;

function TPoint2.Length: Double;
begin
  Result := Sqrt(Sqr(X) + Sqr(Y));
end;

operator * (const P: TPoint2; K: Double): TPoint2;
begin
  Result.X := P.X * K;
  Result.Y := P.Y * K;
end;

procedure TStack.Push(const Item: T);
begin
  if FCount = System.Length(FItems) then
    SetLength(FItems, Max(4, 2 * FCount));
  FItems[FCount] := Item;
  Inc(FCount);
end;

function TStack.Pop: T;
begin
  if FCount = 0 then
    raise EListError.Create('stack is empty');
  Dec(FCount);
  Result := FItems[FCount];
end;

function TCircle.GetArea: Double;
begin
  Result := Pi * FRadius ** 2;
end;

end.

unit Orders;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
{$R+,Q+}

interface

uses
  System.SysUtils, System.Classes, System.Generics.Collections;

type
  TOrderState = (osNew, osPaid, osShipped);

  TOrderEvent = reference to procedure(const Order: TObject; State: TOrderState);

  EOrderError = class(Exception);

  TOrder = class sealed(TPersistent)
  strict private
    FId: Int64;
    FName: string;
    FItems: TList<Integer>;
    FState: TOrderState;
    FOnChange: TOrderEvent;
    function GetItem(Index: Integer): Integer; inline;
    procedure SetName(const Value: string);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AId: Int64); overload;
    constructor Create; overload;
    destructor Destroy; override;
    class operator Equal(const A, B: TOrder): Boolean;
    procedure Add(Value: Integer);
    property Items[Index: Integer]: Integer read GetItem; default;
    property Name: string read FName write SetName stored True;
    property Id: Int64 read FId;
    property OnChange: TOrderEvent read FOnChange write FOnChange;
  end;

  TOrderHelper = class helper for TOrder
    function Total: Int64;
  end;

const
  MaxItems = 1_000_000;
  Mask = $FF_FF;
  CrLf = #13#10;
  Greeting = 'It''s a '#39'quote'#39;
  Banner = '''
    Orders, version 2
    (c) the shop
    ''';

function Crc32(Data: Pointer; Len: Cardinal): Cardinal; stdcall;
  external 'zlib1.dll' name 'crc32' delayed;

implementation

var
  LastError: Integer absolute ExitCode;

constructor TOrder.Create(AId: Int64);
begin
  inherited Create;
  FId := AId;
  FItems := TList<Integer>.Create;
end;

constructor TOrder.Create;
begin
  Create(0);
end;

destructor TOrder.Destroy;
begin
  FItems.Free; // owned
  inherited;
end;

class operator TOrder.Equal(const A, B: TOrder): Boolean;
begin
  Result := A.FId = B.FId;
end;

function TOrder.GetItem(Index: Integer): Integer;
begin
  Result := FItems[Index];
end;

procedure TOrder.SetName(const Value: string);
var
  Read, Write: Boolean; { names, not directives }
begin
  Read := Value <> '';
  Write := not Read;
  if Write then
    raise EOrderError.Create('empty name');
  FName := Value;
  Changed;
end;

procedure TOrder.Changed;
begin
  if Assigned(FOnChange) then
    FOnChange(Self, FState);
end;

procedure TOrder.Add(Value: Integer);
begin
  try
    if FItems.Count >= MaxItems then
      raise EOrderError.CreateFmt('more than %d items', [MaxItems]);
    FItems.Add(Value and Mask);
  except
    on E: EOrderError do
      Writeln(ErrOutput, E.Message);
    on Exception do
      raise;
  end;
end;

function TOrderHelper.Total: Int64;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to Pred(Self.FItems.Count) do
    Inc(Result, Self[I]);
end;

function Swap32(Value: Cardinal): Cardinal; assembler;
asm
  {$IFDEF CPUX64}
  MOV EAX, ECX
  {$ENDIF}
  BSWAP EAX   // byte order reversed
end;

initialization
  Assert(Swap32($01020304) = $04030201, 'swap');
end.

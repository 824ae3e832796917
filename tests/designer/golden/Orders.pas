unit Orders;

//********************************************************************
// Unit di Modello delle classi PermaObject generata automaticamente  
// da Corvix con l'uso del componente VtUnitMaker.                    
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

uses
  Parties, PermaPersistence, PermaTypes, VtPermaPersistence, VtPermaAttributes, VtPermaFilter, VtClasses, Classes;

type
  TAddress = class;
  TPurchase = class;
  TPurchaseRow = class;

  TAddress = class(TVtPermaObject)
  {POMETADATA Street: String(60) width 60; }
    _Street: TVtPermaString;
  private
  protected
    function GetStreet: string; virtual;
    procedure SetStreet(const Value: string); virtual;
    procedure BeforeCreateAttributes; override;
    procedure AfterCreateAttributes; override;
    procedure CheckValues( ErrorList : TStringList ); override;
  public
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPermaAttribute; override;
  published
    property Street: string read GetStreet write SetStreet;
  end;
  TPurchase = class(TVtPermaObject)
  {POMETADATA stored 'PURCHASE';
    DX: String(200) stored 'DX' width 200 required localized;
    ITA_DX: String(200) stored 'ITA_DX' width 200;
    ENG_DX: String(200) stored 'ENG_DX' width 200;
    Number: Integer stored 'NUMBER' width 10 required;
    OrderDate: DateTime stored 'ORDERDATE' mask '!99/99/9999;1; ' width 10 usenull;
    DeliveryTime: DateTime stored 'DELIVERYTIME' mask '!99:99;1; ' width 8 usenull;
    Total: Currency stored 'TOTAL' width 12 default "0";
    Code: String(8) stored 'CODE' mask '>LL-0000;1;_' valid 'ABC0123456789-' width 8;
    Customer: Reference(TQxCustomer) stored 'CUSTOMER';
    Address: Part(TQxAddress) stored 'ADDRESS';
    Lines: References(TQxPurchaseRow);
    Notes: Memo stored 'NOTES' localized;
    ITA_Notes: Memo stored 'ITA_NOTES';
    ENG_Notes: Memo stored 'ENG_NOTES'; }
    _DX: TVtPermaString;
    _ITA_DX: TVtPermaString;
    _ENG_DX: TVtPermaString;
    _Number: TVtPermaInteger;
    _OrderDate: TVtPermaDateTime;
    _DeliveryTime: TVtPermaDateTime;
    _Total: TVtPermaCurrency;
    _Code: TVtPermaString;
    _Customer: TVtPermaReference;
    _Address: TVtPermaPart;
    _Lines: TVtPermaReferences;
    _Notes: TVtPermaMemo;
    _ITA_Notes: TVtPermaMemo;
    _ENG_Notes: TVtPermaMemo;
  private
  protected
    function GetDX: string; virtual;
    function GetITA_DX: string; virtual;
    function GetENG_DX: string; virtual;
    function GetNumber: Integer; virtual;
    function GetOrderDate: TDateTime; virtual;
    function GetDeliveryTime: TDateTime; virtual;
    function GetTotal: Currency; virtual;
    function GetCode: string; virtual;
    function GetCustomer: TCustomer; virtual;
    function GetAddress: TAddress; virtual;
    function GetLines(Index: Integer): TPurchaseRow; virtual;
    function GetLinesCount: Integer;
    function GetNotes: string; virtual;
    function GetITA_Notes: string; virtual;
    function GetENG_Notes: string; virtual;
    procedure SetDX(const Value: string); virtual;
    procedure SetITA_DX(const Value: string); virtual;
    procedure SetENG_DX(const Value: string); virtual;
    procedure SetNumber(Value: Integer); virtual;
    procedure SetOrderDate(Value: TDateTime); virtual;
    procedure SetDeliveryTime(Value: TDateTime); virtual;
    procedure SetTotal(Value: Currency); virtual;
    procedure SetCode(const Value: string); virtual;
    procedure SetCustomer(Value: TCustomer); virtual;
    procedure SetAddress(Value: TAddress); virtual;
    procedure SetLines(Index: Integer; Value: TPurchaseRow); virtual;
    procedure SetNotes(const Value: string); virtual;
    procedure SetITA_Notes(const Value: string); virtual;
    procedure SetENG_Notes(const Value: string); virtual;
    procedure BeforeCreateAttributes; override;
    procedure BeforeDispose; override;
    procedure AfterAssign; override;
    procedure AfterCreateAttributes; override;
    procedure CheckValues( ErrorList : TStringList ); override;
    procedure BeforeContentChange( Container: TPermaContainer;
      ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject); override;
    procedure AfterContentChange(Container: TPermaContainer;
      ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject); override;
  public
    class function DetailReferencesCount: integer; override;
    class function ContainerCount: integer; override;
    procedure GetDetailReference(Index: integer;
      out References: TVtPermaReferences; out MasterAttribName: string); override;
    function GetDetailContainer(Index: integer) : TPermaContainer; override;
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPermaAttribute; override;
    class function HasMultiLanguageAttributes : boolean; override;
    class function HasDescriptionLocalized : boolean; override;
    function AddLines(Lines: TPurchaseRow): Integer; virtual;
    procedure ClearLines; virtual;
    procedure DeleteLines(Index: Integer); virtual;
    function IndexOfLines(Lines: TPurchaseRow): Integer;
    procedure InsertLines(Index: Integer; Lines: TPurchaseRow); virtual;
    function RemoveLines(Value : TPurchaseRow): Integer; virtual;
    property Lines [Index: Integer]: TPurchaseRow read GetLines write SetLines;
    property LinesCount: Integer read GetLinesCount;
  published
    property DX: string read GetDX write SetDX;
    property ITA_DX: string read GetITA_DX write SetITA_DX;
    property ENG_DX: string read GetENG_DX write SetENG_DX;
    property Number: Integer read GetNumber write SetNumber;
    property OrderDate: TDateTime read GetOrderDate write SetOrderDate;
    property DeliveryTime: TDateTime read GetDeliveryTime write SetDeliveryTime;
    property Total: Currency read GetTotal write SetTotal;
    property Code: string read GetCode write SetCode;
    property Customer: TCustomer read GetCustomer write SetCustomer;
    property Address: TAddress read GetAddress write SetAddress;
    property Notes: string read GetNotes write SetNotes;
    property ITA_Notes: string read GetITA_Notes write SetITA_Notes;
    property ENG_Notes: string read GetENG_Notes write SetENG_Notes;
  end;
  TPurchaseRow = class(TVtPermaObject)
  {POMETADATA stored 'PURCHASEROW';
    Master: Reference(TQxPurchase) stored 'MASTER' required;
    Quantity: Float stored 'QUANTITY'; }
    _Master: TVtPermaReference;
    _Quantity: TVtPermaFloat;
  private
  protected
    function GetMaster: TPurchase; virtual;
    function GetQuantity: Double; virtual;
    procedure SetMaster(Value: TPurchase); virtual;
    procedure SetQuantity(Value: Double); virtual;
    procedure BeforeCreateAttributes; override;
    procedure AfterCreateAttributes; override;
    procedure CheckValues( ErrorList : TStringList ); override;
    function ReferenceToMasterCount : integer; override;
    procedure GetReferenceToMaster(Index: integer;
      out MasterReference : TVtPermaReference; out MasterContainerName : string); override;
  public
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPermaAttribute; override;
  published
    property Master: TPurchase read GetMaster write SetMaster;
    property Quantity: Double read GetQuantity write SetQuantity;
  end;

implementation

uses
  SysUtils, TypInfo, VtMultiLanguage, OrdersConsts;

{ TAddress }
class function TAddress.GetClassDescription : string;
begin
  Result := ADDRESS_CLASS_DESCRIPTION;
end;
class function TAddress.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := inherited GetPropHelpContext(PropertyName);
  if PropertyName = '' then 
    Result := 40000
  else if SameText(PropertyName, 'Street') then
    Result := 40001;
end;
class function TAddress.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Street') then
    Result := ADDRESS_STREET;
end;
class function TAddress.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Street') then
    Result := ADDRESS_STREET_EDIT;
end;
class function TAddress.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Street') then
    Result := ADDRESS_STREET_TITLE;
end;
function TAddress.GetAttribute(const PropertyName : string) : TPermaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Street') then
    Result := _Street;
end;
procedure TAddress.BeforeCreateAttributes;
begin
  _Street := TVtPermaString.Create(self);
  inherited;
end;
procedure TAddress.AfterCreateAttributes;
begin
  inherited;
  _Street.Position := 0;
  _Street.DisplaySize := 60;
end;
procedure TAddress.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Street.CheckValid(ErrorList, GetDisplayLabel('Street'));
end;
function TAddress.GetStreet: string;
begin
  Result := _Street.Value;
end;
procedure TAddress.SetStreet(const Value: string);
begin
  _Street.Value := Value;
end;
{ TPurchase }
class function TPurchase.DetailReferencesCount: integer;
begin
  Result := 1
end;
class function TPurchase.ContainerCount: integer;
begin
  Result := 1;
end;
procedure TPurchase.GetDetailReference(Index: integer;
  out References: TVtPermaReferences; out MasterAttribName: string);
begin
  case Index of
    0 : begin References := _Lines; MasterAttribName := 'Master' end;
  else References := nil
  end;
end;
function TPurchase.GetDetailContainer(Index: integer) : TPermaContainer;
begin
  case Index of
    0 : Result := _Lines;
  else Result := nil
  end;
end;
class function TPurchase.GetClassDescription : string;
begin
  Result := PURCHASE_CLASS_DESCRIPTION;
end;
class function TPurchase.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := inherited GetPropHelpContext(PropertyName);
  if PropertyName = '' then 
    Result := 20000
  else if SameText(PropertyName, 'Id') then
    Result := 20001
  else if SameText(PropertyName, 'DX') then
    Result := 20002
  else if SameText(PropertyName, 'ITA_DX') then
    Result := 20002
  else if SameText(PropertyName, 'ENG_DX') then
    Result := 20002
  else if SameText(PropertyName, 'Number') then
    Result := 20003
  else if SameText(PropertyName, 'OrderDate') then
    Result := 20004
  else if SameText(PropertyName, 'DeliveryTime') then
    Result := 20005
  else if SameText(PropertyName, 'Total') then
    Result := 20006
  else if SameText(PropertyName, 'Code') then
    Result := 20007
  else if SameText(PropertyName, 'Customer') then
    Result := 20008
  else if SameText(PropertyName, 'Address') then
    Result := 20009
  else if SameText(PropertyName, 'Lines') then
    Result := 20010
  else if SameText(PropertyName, 'Notes') then
    Result := 20011
  else if SameText(PropertyName, 'ITA_Notes') then
    Result := 20011
  else if SameText(PropertyName, 'ENG_Notes') then
    Result := 20011;
end;
class function TPurchase.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PURCHASE_ID
  else if SameText(PropertyName, 'DX') then
    Result := PURCHASE_DX
  else if SameText(PropertyName, 'ITA_DX') then
    Result := PURCHASE_ITA_DX
  else if SameText(PropertyName, 'ENG_DX') then
    Result := PURCHASE_ENG_DX
  else if SameText(PropertyName, 'Number') then
    Result := PURCHASE_NUMBER
  else if SameText(PropertyName, 'OrderDate') then
    Result := PURCHASE_ORDERDATE
  else if SameText(PropertyName, 'DeliveryTime') then
    Result := PURCHASE_DELIVERYTIME
  else if SameText(PropertyName, 'Total') then
    Result := PURCHASE_TOTAL
  else if SameText(PropertyName, 'Code') then
    Result := PURCHASE_CODE
  else if SameText(PropertyName, 'Customer') then
    Result := PURCHASE_CUSTOMER
  else if SameText(PropertyName, 'Address') then
    Result := PURCHASE_ADDRESS
  else if SameText(PropertyName, 'Lines') then
    Result := PURCHASE_LINES
  else if SameText(PropertyName, 'Notes') then
    Result := PURCHASE_NOTES
  else if SameText(PropertyName, 'ITA_Notes') then
    Result := PURCHASE_ITA_NOTES
  else if SameText(PropertyName, 'ENG_Notes') then
    Result := PURCHASE_ENG_NOTES;
end;
class function TPurchase.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PURCHASE_ID_EDIT
  else if SameText(PropertyName, 'DX') then
    Result := PURCHASE_DX_EDIT
  else if SameText(PropertyName, 'ITA_DX') then
    Result := PURCHASE_ITA_DX_EDIT
  else if SameText(PropertyName, 'ENG_DX') then
    Result := PURCHASE_ENG_DX_EDIT
  else if SameText(PropertyName, 'Number') then
    Result := PURCHASE_NUMBER_EDIT
  else if SameText(PropertyName, 'OrderDate') then
    Result := PURCHASE_ORDERDATE_EDIT
  else if SameText(PropertyName, 'DeliveryTime') then
    Result := PURCHASE_DELIVERYTIME_EDIT
  else if SameText(PropertyName, 'Total') then
    Result := PURCHASE_TOTAL_EDIT
  else if SameText(PropertyName, 'Code') then
    Result := PURCHASE_CODE_EDIT
  else if SameText(PropertyName, 'Customer') then
    Result := PURCHASE_CUSTOMER_EDIT
  else if SameText(PropertyName, 'Address') then
    Result := PURCHASE_ADDRESS_EDIT
  else if SameText(PropertyName, 'Lines') then
    Result := PURCHASE_LINES_EDIT
  else if SameText(PropertyName, 'Notes') then
    Result := PURCHASE_NOTES_EDIT
  else if SameText(PropertyName, 'ITA_Notes') then
    Result := PURCHASE_ITA_NOTES_EDIT
  else if SameText(PropertyName, 'ENG_Notes') then
    Result := PURCHASE_ENG_NOTES_EDIT;
end;
class function TPurchase.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PURCHASE_ID_TITLE
  else if SameText(PropertyName, 'DX') then
    Result := PURCHASE_DX_TITLE
  else if SameText(PropertyName, 'ITA_DX') then
    Result := PURCHASE_ITA_DX_TITLE
  else if SameText(PropertyName, 'ENG_DX') then
    Result := PURCHASE_ENG_DX_TITLE
  else if SameText(PropertyName, 'Number') then
    Result := PURCHASE_NUMBER_TITLE
  else if SameText(PropertyName, 'OrderDate') then
    Result := PURCHASE_ORDERDATE_TITLE
  else if SameText(PropertyName, 'DeliveryTime') then
    Result := PURCHASE_DELIVERYTIME_TITLE
  else if SameText(PropertyName, 'Total') then
    Result := PURCHASE_TOTAL_TITLE
  else if SameText(PropertyName, 'Code') then
    Result := PURCHASE_CODE_TITLE
  else if SameText(PropertyName, 'Customer') then
    Result := PURCHASE_CUSTOMER_TITLE
  else if SameText(PropertyName, 'Address') then
    Result := PURCHASE_ADDRESS_TITLE
  else if SameText(PropertyName, 'Lines') then
    Result := PURCHASE_LINES_TITLE
  else if SameText(PropertyName, 'Notes') then
    Result := PURCHASE_NOTES_TITLE
  else if SameText(PropertyName, 'ITA_Notes') then
    Result := PURCHASE_ITA_NOTES_TITLE
  else if SameText(PropertyName, 'ENG_Notes') then
    Result := PURCHASE_ENG_NOTES_TITLE;
end;
function TPurchase.GetAttribute(const PropertyName : string) : TPermaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'DX') then
    Result := _DX
 else if SameText(PropertyName, 'ITA_DX') then
    Result := _ITA_DX
 else if SameText(PropertyName, 'ENG_DX') then
    Result := _ENG_DX
 else if SameText(PropertyName, 'Number') then
    Result := _Number
 else if SameText(PropertyName, 'OrderDate') then
    Result := _OrderDate
 else if SameText(PropertyName, 'DeliveryTime') then
    Result := _DeliveryTime
 else if SameText(PropertyName, 'Total') then
    Result := _Total
 else if SameText(PropertyName, 'Code') then
    Result := _Code
 else if SameText(PropertyName, 'Customer') then
    Result := _Customer
 else if SameText(PropertyName, 'Address') then
    Result := _Address
 else if SameText(PropertyName, 'Lines') then
    Result := _Lines
 else if SameText(PropertyName, 'Notes') then
    Result := _Notes
 else if SameText(PropertyName, 'ITA_Notes') then
    Result := _ITA_Notes
 else if SameText(PropertyName, 'ENG_Notes') then
    Result := _ENG_Notes;
end;
class function TPurchase.HasMultiLanguageAttributes : boolean;
begin
  Result := True;
end;
class function TPurchase.HasDescriptionLocalized : boolean;
begin
  Result := True;
end;
procedure TPurchase.BeforeCreateAttributes;
begin
  _DX := TVtPermaString.Create(self);
  _ITA_DX := TVtPermaString.Create(self);
  _ENG_DX := TVtPermaString.Create(self);
  _Number := TVtPermaInteger.Create(self);
  _OrderDate := TVtPermaDateTime.Create(self);
  _DeliveryTime := TVtPermaDateTime.Create(self);
  _Total := TVtPermaCurrency.Create(self);
  _Code := TVtPermaString.Create(self);
  _Customer := TVtPermaReference.Create(self);
  _Address := TVtPermaPart.Create(self);
  _Lines := TVtPermaReferences.Create(self);
  _Notes := TVtPermaMemo.Create(self);
  _ITA_Notes := TVtPermaMemo.Create(self);
  _ENG_Notes := TVtPermaMemo.Create(self);
  inherited;
end;
procedure TPurchase.BeforeDispose;
begin
  inherited;
  DisposeReferences(_Lines);
end;
procedure TPurchase.AfterAssign;
begin
  inherited;
  _Lines.Clear;
end;
procedure TPurchase.AfterCreateAttributes;
begin
  inherited;
  _DX.Position := 1;
  _DX.Required := True;
  _DX.DisplaySize := 200;
  _DX.IsMultiLanguage := True;
  _ITA_DX.Position := 2;
  _ITA_DX.DisplaySize := 200;
  _ITA_DX.Visible := False;
  _ITA_DX.IsTranslation := True;
  _ITA_DX.OwnerMultiLangAttr := _DX;
  _DX.MultiLangTrxAttributes[mlItalian] := _ITA_DX;
  _ENG_DX.Position := 3;
  _ENG_DX.DisplaySize := 200;
  _ENG_DX.Visible := False;
  _ENG_DX.IsTranslation := True;
  _ENG_DX.OwnerMultiLangAttr := _DX;
  _DX.MultiLangTrxAttributes[mlEnglish] := _ENG_DX;
  _Number.Position := 4;
  _Number.Required := True;
  _Number.DisplaySize := 10;
  _OrderDate.Position := 5;
  _OrderDate.DisplaySize := 10;
  _DeliveryTime.Position := 6;
  _DeliveryTime.DisplaySize := 8;
  _Total.Position := 7;
  _Total.MinValue := 0;
  _Total.MaxValue := 100000;
  _Code.Position := 8;
  _Code.DisplaySize := 8;
  _Customer.Position := 9;
  _Address.Position := 10;
  _Lines.Position := 11;
  _Notes.Position := 12;
  _Notes.IsMultiLanguage := True;
  _ITA_Notes.Position := 13;
  _ITA_Notes.Visible := False;
  _ITA_Notes.IsTranslation := True;
  _ITA_Notes.OwnerMultiLangAttr := _Notes;
  _Notes.MultiLangTrxAttributes[mlItalian] := _ITA_Notes;
  _ENG_Notes.Position := 14;
  _ENG_Notes.Visible := False;
  _ENG_Notes.IsTranslation := True;
  _ENG_Notes.OwnerMultiLangAttr := _Notes;
  _Notes.MultiLangTrxAttributes[mlEnglish] := _ENG_Notes;
end;
procedure TPurchase.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _DX.CheckValid(ErrorList, GetDisplayLabel('DX'));
  _Number.CheckValid(ErrorList, GetDisplayLabel('Number'));
  _OrderDate.CheckValid(ErrorList, GetDisplayLabel('OrderDate'));
  _DeliveryTime.CheckValid(ErrorList, GetDisplayLabel('DeliveryTime'));
  _Total.CheckValid(ErrorList, GetDisplayLabel('Total'));
  _Code.CheckValid(ErrorList, GetDisplayLabel('Code'));
  _Customer.CheckValid(ErrorList, GetDisplayLabel('Customer'));
  _Address.CheckValid(ErrorList, GetDisplayLabel('Address'));
  _Lines.CheckValid(ErrorList, GetDisplayLabel('Lines'));
  _Notes.CheckValid(ErrorList, GetDisplayLabel('Notes'));
end;
procedure TPurchase.BeforeContentChange( Container: TPermaContainer;
  ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject);
begin
  inherited;
  if ChangeType = ctRemove then
  begin
    if (Container = _Lines) and (Lines[Index] <> nil) and (Lines[Index].Master=Self) then
    begin
      Lines[Index].Master := nil;
    end;
  end;
end;
procedure TPurchase.AfterContentChange(Container: TPermaContainer;
  ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject);
begin
  inherited;
  if ChangeType = ctAdd then
  begin
    if (Container = _Lines) and (Lines[Index] <> nil) and (Lines[Index].Master=nil) then
    begin
      Lines[Index].Master := Self;
    end;
  end;
end;
function TPurchase.AddLines(Lines: TPurchaseRow): Integer;
begin
  Result := _Lines.Add(Lines);
end;
procedure TPurchase.ClearLines;
begin
  _Lines.Clear;
end;
procedure TPurchase.DeleteLines(Index: Integer);
begin
  _Lines.Delete(Index);
end;
function TPurchase.GetDX: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_DX');
    if Result = '' then Result := Format('[%s]',[_DX.Value]);
    if Result = '[]' then Result := '';
  end
  else begin
    Result := _DX.Value;
  end;
end;
function TPurchase.GetITA_DX: string;
begin
  Result := _ITA_DX.Value;
end;
function TPurchase.GetENG_DX: string;
begin
  Result := _ENG_DX.Value;
end;
function TPurchase.GetNumber: Integer;
begin
  Result := _Number.Value;
end;
function TPurchase.GetOrderDate: TDateTime;
begin
  Result := _OrderDate.Value;
end;
function TPurchase.GetDeliveryTime: TDateTime;
begin
  Result := _DeliveryTime.Value;
end;
function TPurchase.GetTotal: Currency;
begin
  Result := _Total.Value;
end;
function TPurchase.GetCode: string;
begin
  Result := _Code.Value;
end;
function TPurchase.GetCustomer: TCustomer;
begin
  Result := _Customer.Value as TCustomer;
end;
function TPurchase.GetAddress: TAddress;
begin
  Result := _Address.Value as TAddress;
end;
function TPurchase.GetLines(Index: Integer): TPurchaseRow;
begin
  Result := _Lines[Index] as TPurchaseRow;
end;
function TPurchase.GetLinesCount: Integer;
begin
  Result := _Lines.Count;
end;
function TPurchase.GetNotes: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_Notes');
    if Result = '' then Result := Format('[%s]',[_Notes.Value]);
    if Result = '[]' then Result := '';
  end
  else begin
    Result := _Notes.Value;
  end;
end;
function TPurchase.GetITA_Notes: string;
begin
  Result := _ITA_Notes.Value;
end;
function TPurchase.GetENG_Notes: string;
begin
  Result := _ENG_Notes.Value;
end;
function TPurchase.IndexOfLines(Lines: TPurchaseRow): Integer;
begin
  Result := _Lines.IndexOf(Lines);
end;
procedure TPurchase.InsertLines(Index: Integer; Lines: TPurchaseRow);
begin
  _Lines.Insert(Index, Lines);
end;
function TPurchase.RemoveLines(Value : TPurchaseRow): Integer;
begin
  Result := _Lines.Remove(Value);
end;
procedure TPurchase.SetDX(const Value: string);
begin
  if (POAppLanguage = PODbLanguage) then
    _DX.Value := Value
  else if _DX.Required and (_DX.Value = '') then
    _DX.Value := Format('[%s]',[Value]);
  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_DX', Value);
end;
procedure TPurchase.SetITA_DX(const Value: string);
begin
  _ITA_DX.Value := Value;
  if (PODbLanguage = mlItalian) and (_DX.Value <> Value) then
    _DX.Value := Value;
end;
procedure TPurchase.SetENG_DX(const Value: string);
begin
  _ENG_DX.Value := Value;
  if (PODbLanguage = mlEnglish) and (_DX.Value <> Value) then
    _DX.Value := Value;
end;
procedure TPurchase.SetNumber(Value: Integer);
begin
  _Number.Value := Value;
end;
procedure TPurchase.SetOrderDate(Value: TDateTime);
begin
  _OrderDate.Value := Value;
end;
procedure TPurchase.SetDeliveryTime(Value: TDateTime);
begin
  _DeliveryTime.Value := Value;
end;
procedure TPurchase.SetTotal(Value: Currency);
begin
  _Total.Value := Value;
end;
procedure TPurchase.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;
procedure TPurchase.SetCustomer(Value: TCustomer);
begin
  _Customer.Value := Value;
end;
procedure TPurchase.SetAddress(Value: TAddress);
begin
  _Address.Value := Value;
end;
procedure TPurchase.SetLines(Index: Integer; Value: TPurchaseRow);
begin
  _Lines[Index] := Value;
end;
procedure TPurchase.SetNotes(const Value: string);
begin
  if (POAppLanguage = PODbLanguage) then
    _Notes.Value := Value
  else if _Notes.Required and (_Notes.Value = '') then
    _Notes.Value := Format('[%s]',[Value]);
  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_Notes', Value);
end;
procedure TPurchase.SetITA_Notes(const Value: string);
begin
  _ITA_Notes.Value := Value;
  if (PODbLanguage = mlItalian) and (_Notes.Value <> Value) then
    _Notes.Value := Value;
end;
procedure TPurchase.SetENG_Notes(const Value: string);
begin
  _ENG_Notes.Value := Value;
  if (PODbLanguage = mlEnglish) and (_Notes.Value <> Value) then
    _Notes.Value := Value;
end;
{ TPurchaseRow }
class function TPurchaseRow.GetClassDescription : string;
begin
  Result := PURCHASEROW_CLASS_DESCRIPTION;
end;
class function TPurchaseRow.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := inherited GetPropHelpContext(PropertyName);
  if PropertyName = '' then 
    Result := 30000
  else if SameText(PropertyName, 'Id') then
    Result := 30001
  else if SameText(PropertyName, 'DX') then
    Result := 30002
  else if SameText(PropertyName, 'Master') then
    Result := 30003
  else if SameText(PropertyName, 'Quantity') then
    Result := 30004;
end;
class function TPurchaseRow.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PURCHASEROW_ID
  else if SameText(PropertyName, 'DX') then
    Result := PURCHASEROW_DX
  else if SameText(PropertyName, 'Master') then
    Result := PURCHASEROW_MASTER
  else if SameText(PropertyName, 'Quantity') then
    Result := PURCHASEROW_QUANTITY;
end;
class function TPurchaseRow.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PURCHASEROW_ID_EDIT
  else if SameText(PropertyName, 'DX') then
    Result := PURCHASEROW_DX_EDIT
  else if SameText(PropertyName, 'Master') then
    Result := PURCHASEROW_MASTER_EDIT
  else if SameText(PropertyName, 'Quantity') then
    Result := PURCHASEROW_QUANTITY_EDIT;
end;
class function TPurchaseRow.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PURCHASEROW_ID_TITLE
  else if SameText(PropertyName, 'DX') then
    Result := PURCHASEROW_DX_TITLE
  else if SameText(PropertyName, 'Master') then
    Result := PURCHASEROW_MASTER_TITLE
  else if SameText(PropertyName, 'Quantity') then
    Result := PURCHASEROW_QUANTITY_TITLE;
end;
function TPurchaseRow.GetAttribute(const PropertyName : string) : TPermaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Master') then
    Result := _Master
 else if SameText(PropertyName, 'Quantity') then
    Result := _Quantity;
end;
procedure TPurchaseRow.BeforeCreateAttributes;
begin
  _Master := TVtPermaReference.Create(self);
  _Quantity := TVtPermaFloat.Create(self);
  inherited;
end;
procedure TPurchaseRow.AfterCreateAttributes;
begin
  inherited;
  _DX.Position := 1;
  _DX.DisplaySize := 200;
  _Master.Position := 2;
  _Master.Required := True;
  _Quantity.Position := 3;
end;
procedure TPurchaseRow.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Master.CheckValid(ErrorList, GetDisplayLabel('Master'));
  _Quantity.CheckValid(ErrorList, GetDisplayLabel('Quantity'));
end;
function TPurchaseRow.ReferenceToMasterCount : integer;
begin
  Result := 1;
end;
procedure TPurchaseRow.GetReferenceToMaster(Index: integer;
  out MasterReference : TVtPermaReference; out MasterContainerName : string);
begin
  case Index of
    0 : begin MasterReference := _Master; MasterContainerName := 'Lines' end;
  else begin MasterReference := nil; MasterContainerName := ''; end;
  end;
end;
function TPurchaseRow.GetMaster: TPurchase;
begin
  Result := _Master.Value as TPurchase;
end;
function TPurchaseRow.GetQuantity: Double;
begin
  Result := _Quantity.Value;
end;
procedure TPurchaseRow.SetMaster(Value: TPurchase);
begin
  _Master.Value := Value;
end;
procedure TPurchaseRow.SetQuantity(Value: Double);
begin
  _Quantity.Value := Value;
end;
initialization
  VtPermaPersistence.POClassPrefix := 'Qx';
end.

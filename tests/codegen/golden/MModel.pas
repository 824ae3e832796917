unit MModel;

//********************************************************************
// Model Unit for PermaObjects classes automatically generated        
// by Corvix with the component VtUnitMaker.                          
//                                                                    
// NEVER MODIFY THIS UNIT BY HAND!                                    
//********************************************************************

interface

uses
  PermaPersistence, PermaTypes, VtPermaPersistence, VtPermaAttributes, VtPermaFilter, VtClasses, Classes;

const
  MODEL_VERSION = 2;
type
  TOrder = class;
  TOrderLine = class;

  TOrder = class(TVtPermaObject)
  {POMETADATA stored 'ORDERS';
    Id: String(20) stored 'ID' width 20 required;
    ENG_Description: String(200) stored 'ENG_DX';
    Quantity: Integer stored 'QTY' width 8;
    Price: Float stored 'PRICE' mask '#,##0.00';
    Total: Currency stored 'TOTAL' width 12;
    Paid: Boolean stored 'PAID' default "False" usenull;
    OrderDate: DateTime stored 'ORDDATE' mask '99/99/0000' width 10;
    Attachment: Blob stored 'ATTACH';
    Notes: Memo stored 'NOTES' valid 'A..Z';
    Logo: Graphic stored 'LOGO';
    Address: Part(TVtPermaObject) stored 'ADDRESS';
    Lines: References(TQxOrderLine);
    Archive: References(TQxOrderLine) virtual 'ORDERLINES;OWNERCLASS;OWNERID';
    Extras: Parts(TQxOrderLine) stored 'EXTRAS';
    DetailDescription: String(80) stored 'DETDESC'; }
    _Id: TVtPermaString;
    _ENG_Description: TVtPermaString;
    _Quantity: TVtPermaInteger;
    _Price: TVtPermaFloat;
    _Total: TVtPermaCurrency;
    _Paid: TVtPermaBoolean;
    _OrderDate: TVtPermaDateTime;
    _Attachment: TVtPermaBlob;
    _Notes: TVtPermaMemo;
    _Logo: TVtPermaGraphic;
    _Address: TVtPermaPart;
    _Lines: TVtPermaReferences;
    _Archive: TVtPermaReferences;
    _Extras: TVtPermaParts;
    _DetailDescription: TVtPermaString;
  private
  protected
    function GetId: string; virtual;
    function GetDescription: string; override;
    function GetENG_Description: string; virtual;
    function GetQuantity: Integer; virtual;
    function GetPrice: Double; virtual;
    function GetTotal: Currency; virtual;
    function GetPaid: Boolean; virtual;
    function GetOrderDate: TDateTime; virtual;
    function GetAttachment: string; virtual;
    function GetNotes: string; virtual;
    function GetLogo: string; virtual;
    function GetAddress: TVtPermaObject; virtual;
    function GetLines(Index: Integer): TOrderLine; virtual;
    function GetLinesCount: Integer;
    function GetArchive(Index: Integer): TOrderLine; virtual;
    function GetArchiveCount: Integer;
    function GetExtras(Index: Integer): TOrderLine; virtual;
    function GetExtrasCount: Integer;
    function GetDetailDescription: string; override;
    procedure SetId(const Value: string); virtual;
    procedure SetDescription(const Value: string); override;
    procedure SetENG_Description(const Value: string); virtual;
    procedure SetQuantity(Value: Integer); virtual;
    procedure SetPrice(Value: Double); virtual;
    procedure SetPaid(Value: Boolean); virtual;
    procedure SetOrderDate(Value: TDateTime); virtual;
    procedure SetAttachment(const Value: string); virtual;
    procedure SetNotes(const Value: string); virtual;
    procedure SetLogo(const Value: string); virtual;
    procedure SetAddress(Value: TVtPermaObject); virtual;
    procedure SetLines(Index: Integer; Value: TOrderLine); virtual;
    procedure SetExtras(Index: Integer; Value: TOrderLine); virtual;
    procedure SetDetailDescription(const Value: string); virtual;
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
    class function GetIDSize : integer; override;
    class function isDictionarySystemClass : boolean; override;
    function GetAttribute(const PropertyName : string) : TPermaAttribute; override;
    class function HasMultiLanguageAttributes : boolean; override;
    class function HasDescriptionLocalized : boolean; override;
    function AddLines(Lines: TOrderLine): Integer; virtual;
    function AddArchive(Archive: TOrderLine): Integer; virtual;
    function AddExtras(Extras: TOrderLine): Integer; virtual;
    procedure ClearLines; virtual;
    procedure ClearArchive; virtual;
    procedure ClearExtras; virtual;
    procedure DeleteLines(Index: Integer); virtual;
    procedure DeleteArchive(Index: Integer); virtual;
    procedure DeleteExtras(Index: Integer); virtual;
    function IndexOfLines(Lines: TOrderLine): Integer;
    function IndexOfArchive(Archive: TOrderLine): Integer;
    function IndexOfExtras(Extras: TOrderLine): Integer;
    procedure InsertLines(Index: Integer; Lines: TOrderLine); virtual;
    procedure InsertArchive(Index: Integer; Archive: TOrderLine); virtual;
    procedure InsertExtras(Index: Integer; Extras: TOrderLine); virtual;
    function RemoveLines(Value : TOrderLine): Integer; virtual;
    function RemoveArchive(Value : TOrderLine): Integer; virtual;
    function RemoveExtras(Value : TOrderLine): Integer; virtual;
    property Lines [Index: Integer]: TOrderLine read GetLines write SetLines;
    property LinesCount: Integer read GetLinesCount;
    property Archive [Index: Integer]: TOrderLine read GetArchive;
    property ArchiveCount: Integer read GetArchiveCount;
    property Extras [Index: Integer]: TOrderLine read GetExtras write SetExtras;
    property ExtrasCount: Integer read GetExtrasCount;
  published
    property Id: string read GetId write SetId;
    property ENG_Description: string read GetENG_Description write SetENG_Description;
    property Quantity: Integer read GetQuantity write SetQuantity;
    property Price: Double read GetPrice write SetPrice;
    property Total: Currency read GetTotal;
    property Paid: Boolean read GetPaid write SetPaid;
    property OrderDate: TDateTime read GetOrderDate write SetOrderDate;
    property Attachment: string read GetAttachment write SetAttachment;
    property Notes: string read GetNotes write SetNotes;
    property Logo: string read GetLogo write SetLogo;
    property Address: TVtPermaObject read GetAddress write SetAddress;
    property DetailDescription: string read GetDetailDescription write SetDetailDescription;
  end;
  TOrderLine = class(TVtPermaObject)
  {POMETADATA stored 'ORDERLINES';
    Order: Reference(TQxOrder) stored 'ORDERID' width 10 required;
    Product: String(40) stored 'PRODUCT'; }
    _Order: TVtPermaReference;
    _Product: TVtPermaString;
  private
  protected
    function GetOrder: TOrder; virtual;
    function GetProduct: string; virtual;
    procedure SetOrder(Value: TOrder); virtual;
    procedure SetProduct(const Value: string); virtual;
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
    property Order: TOrder read GetOrder write SetOrder;
    property Product: string read GetProduct write SetProduct;
  end;

implementation

uses
  SysUtils, TypInfo, VtMultiLanguage, MModelConsts;

{ TOrder }
class function TOrder.DetailReferencesCount: integer;
begin
  Result := 1
end;
class function TOrder.ContainerCount: integer;
begin
  Result := 2;
end;
procedure TOrder.GetDetailReference(Index: integer;
  out References: TVtPermaReferences; out MasterAttribName: string);
begin
  case Index of
    0 : begin References := _Lines; MasterAttribName := 'Order' end;
  else References := nil
  end;
end;
function TOrder.GetDetailContainer(Index: integer) : TPermaContainer;
begin
  case Index of
    0 : Result := _Lines;
    1 : Result := _Archive;
  else Result := nil
  end;
end;
class function TOrder.GetClassDescription : string;
begin
  Result := ORDER_CLASS_DESCRIPTION;
end;
class function TOrder.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := inherited GetPropHelpContext(PropertyName);
  if PropertyName = '' then 
    Result := 10000
  else if SameText(PropertyName, 'Quantity') then
    Result := 10003
  else if SameText(PropertyName, 'Notes') then
    Result := 10009;
end;
class function TOrder.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ORDER_ID
  else if SameText(PropertyName, 'Description') then
    Result := ORDER_DESCRIPTION
  else if SameText(PropertyName, 'ENG_Description') then
    Result := ORDER_ENG_DESCRIPTION
  else if SameText(PropertyName, 'Price') then
    Result := ORDER_PRICE
  else if SameText(PropertyName, 'Notes') then
    Result := ORDER_NOTES
  else if SameText(PropertyName, 'Lines') then
    Result := ORDER_LINES;
end;
class function TOrder.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Quantity') then
    Result := ORDER_QUANTITY_EDIT;
end;
class function TOrder.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'OrderDate') then
    Result := ORDER_ORDERDATE_TITLE;
end;
class function TOrder.GetIDSize : integer;
begin
  Result := 20;
end;
class function TOrder.isDictionarySystemClass : boolean;
begin
  Result := True;
end;
function TOrder.GetAttribute(const PropertyName : string) : TPermaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := _Id
 else if SameText(PropertyName, 'ENG_Description') then
    Result := _ENG_Description
 else if SameText(PropertyName, 'Quantity') then
    Result := _Quantity
 else if SameText(PropertyName, 'Price') then
    Result := _Price
 else if SameText(PropertyName, 'Total') then
    Result := _Total
 else if SameText(PropertyName, 'Paid') then
    Result := _Paid
 else if SameText(PropertyName, 'OrderDate') then
    Result := _OrderDate
 else if SameText(PropertyName, 'Attachment') then
    Result := _Attachment
 else if SameText(PropertyName, 'Notes') then
    Result := _Notes
 else if SameText(PropertyName, 'Logo') then
    Result := _Logo
 else if SameText(PropertyName, 'Address') then
    Result := _Address
 else if SameText(PropertyName, 'Lines') then
    Result := _Lines
 else if SameText(PropertyName, 'Archive') then
    Result := _Archive
 else if SameText(PropertyName, 'Extras') then
    Result := _Extras
 else if SameText(PropertyName, 'DetailDescription') then
    Result := _DetailDescription;
end;
class function TOrder.HasMultiLanguageAttributes : boolean;
begin
  Result := True;
end;
class function TOrder.HasDescriptionLocalized : boolean;
begin
  Result := True;
end;
procedure TOrder.BeforeCreateAttributes;
begin
  _Id := TVtPermaString.Create(self);
  _ENG_Description := TVtPermaString.Create(self);
  _Quantity := TVtPermaInteger.Create(self);
  _Price := TVtPermaFloat.Create(self);
  _Total := TVtPermaCurrency.Create(self);
  _Paid := TVtPermaBoolean.Create(self);
  _OrderDate := TVtPermaDateTime.Create(self);
  _Attachment := TVtPermaBlob.Create(self);
  _Notes := TVtPermaMemo.Create(self);
  _Logo := TVtPermaGraphic.Create(self);
  _Address := TVtPermaPart.Create(self);
  _Lines := TVtPermaReferences.Create(self);
  _Archive := TVtPermaReferences.Create(self);
  _Extras := TVtPermaParts.Create(self);
  _DetailDescription := TVtPermaString.Create(self);
  inherited;
end;
procedure TOrder.BeforeDispose;
begin
  inherited;
  DisposeReferences(_Lines);
end;
procedure TOrder.AfterAssign;
begin
  inherited;
  _Lines.Clear;
end;
procedure TOrder.AfterCreateAttributes;
begin
  inherited;
  _Id.Required := True;
  _Description.Position := 1;
  _Description.IsMultiLanguage := True;
  _ENG_Description.Position := 2;
  _ENG_Description.IsTranslation := True;
  _ENG_Description.OwnerMultiLangAttr := _Description;
  _Description.MultiLangTrxAttributes[mlEnglish] := _ENG_Description;
  _Quantity.Position := 3;
  _Quantity.MinValue := 1;
  _Quantity.MaxValue := 1000;
  _Quantity.DisplaySize := 8;
  _Quantity.Visible := False;
  _Price.Position := 4;
  _Price.MinValue := 0.001;
  _Price.MaxValue := 99999.5;
  _Total.Position := 5;
  _Total.MinValue := -1000;
  _Total.MaxValue := 1000000.25;
  _Paid.Position := 6;
  _OrderDate.Position := 7;
  _OrderDate.DisplaySize := 10;
  _Attachment.Position := 8;
  _Notes.Position := 9;
  _Notes.CharCase := ccUpperCase;
  _Logo.Position := 10;
  _Address.Position := 11;
  _Lines.Position := 12;
  _Archive.Position := 13;
  _Extras.Position := 14;
  _DetailDescription.Position := 15;
end;
procedure TOrder.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Id.CheckValid(ErrorList, GetDisplayLabel('Id'));
  _Quantity.CheckValid(ErrorList, GetDisplayLabel('Quantity'));
  _Price.CheckValid(ErrorList, GetDisplayLabel('Price'));
  _Total.CheckValid(ErrorList, GetDisplayLabel('Total'));
  _Paid.CheckValid(ErrorList, GetDisplayLabel('Paid'));
  _OrderDate.CheckValid(ErrorList, GetDisplayLabel('OrderDate'));
  _Attachment.CheckValid(ErrorList, GetDisplayLabel('Attachment'));
  _Notes.CheckValid(ErrorList, GetDisplayLabel('Notes'));
  _Logo.CheckValid(ErrorList, GetDisplayLabel('Logo'));
  _Address.CheckValid(ErrorList, GetDisplayLabel('Address'));
  _Lines.CheckValid(ErrorList, GetDisplayLabel('Lines'));
  _Archive.CheckValid(ErrorList, GetDisplayLabel('Archive'));
  _Extras.CheckValid(ErrorList, GetDisplayLabel('Extras'));
  _DetailDescription.CheckValid(ErrorList, GetDisplayLabel('DetailDescription'));
end;
procedure TOrder.BeforeContentChange( Container: TPermaContainer;
  ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject);
begin
  inherited;
  if ChangeType = ctRemove then
  begin
    if (Container = _Lines) and (Lines[Index] <> nil) and (Lines[Index].Order=Self) then
    begin
      Lines[Index].Order := nil;
    end;
  end;
end;
procedure TOrder.AfterContentChange(Container: TPermaContainer;
  ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject);
begin
  inherited;
  if ChangeType = ctAdd then
  begin
    if (Container = _Lines) and (Lines[Index] <> nil) and (Lines[Index].Order=nil) then
    begin
      Lines[Index].Order := Self;
    end;
  end;
end;
function TOrder.AddLines(Lines: TOrderLine): Integer;
begin
  Result := _Lines.Add(Lines);
end;
function TOrder.AddArchive(Archive: TOrderLine): Integer;
begin
  Result := _Archive.Add(Archive);
end;
function TOrder.AddExtras(Extras: TOrderLine): Integer;
begin
  Result := _Extras.Add(Extras);
end;
procedure TOrder.ClearLines;
begin
  _Lines.Clear;
end;
procedure TOrder.ClearArchive;
begin
  _Archive.Clear;
end;
procedure TOrder.ClearExtras;
begin
  _Extras.Clear;
end;
procedure TOrder.DeleteLines(Index: Integer);
begin
  _Lines.Delete(Index);
end;
procedure TOrder.DeleteArchive(Index: Integer);
begin
  _Archive.Delete(Index);
end;
procedure TOrder.DeleteExtras(Index: Integer);
begin
  _Extras.Delete(Index);
end;
function TOrder.GetId: string;
begin
  Result := _Id.Value;
end;
function TOrder.GetDescription: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_Description');
    if Result = '' then Result := Format('[%s]',[inherited GetDescription]);
    if Result = '[]' then Result := '';
  end
  else begin
    Result := inherited GetDescription;
  end;
end;
function TOrder.GetENG_Description: string;
begin
  Result := _ENG_Description.Value;
end;
function TOrder.GetQuantity: Integer;
begin
  Result := _Quantity.Value;
end;
function TOrder.GetPrice: Double;
begin
  Result := _Price.Value;
end;
function TOrder.GetTotal: Currency;
begin
  Result := _Total.Value;
end;
function TOrder.GetPaid: Boolean;
begin
  Result := _Paid.Value;
end;
function TOrder.GetOrderDate: TDateTime;
begin
  Result := _OrderDate.Value;
end;
function TOrder.GetAttachment: string;
begin
  Result := _Attachment.Value;
end;
function TOrder.GetNotes: string;
begin
  Result := _Notes.Value;
end;
function TOrder.GetLogo: string;
begin
  Result := _Logo.Value;
end;
function TOrder.GetAddress: TVtPermaObject;
begin
  Result := _Address.Value as TVtPermaObject;
end;
function TOrder.GetLines(Index: Integer): TOrderLine;
begin
  Result := _Lines[Index] as TOrderLine;
end;
function TOrder.GetLinesCount: Integer;
begin
  Result := _Lines.Count;
end;
function TOrder.GetArchive(Index: Integer): TOrderLine;
begin
  Result := _Archive[Index] as TOrderLine;
end;
function TOrder.GetArchiveCount: Integer;
begin
  Result := _Archive.Count;
end;
function TOrder.GetExtras(Index: Integer): TOrderLine;
begin
  Result := _Extras[Index] as TOrderLine;
end;
function TOrder.GetExtrasCount: Integer;
begin
  Result := _Extras.Count;
end;
function TOrder.GetDetailDescription: string;
begin
  Result := _DetailDescription.Value;
  if Result = '' then
    Result := Id;
end;
function TOrder.IndexOfLines(Lines: TOrderLine): Integer;
begin
  Result := _Lines.IndexOf(Lines);
end;
function TOrder.IndexOfArchive(Archive: TOrderLine): Integer;
begin
  Result := _Archive.IndexOf(Archive);
end;
function TOrder.IndexOfExtras(Extras: TOrderLine): Integer;
begin
  Result := _Extras.IndexOf(Extras);
end;
procedure TOrder.InsertLines(Index: Integer; Lines: TOrderLine);
begin
  _Lines.Insert(Index, Lines);
end;
procedure TOrder.InsertArchive(Index: Integer; Archive: TOrderLine);
begin
  _Archive.Insert(Index, Archive);
end;
procedure TOrder.InsertExtras(Index: Integer; Extras: TOrderLine);
begin
  _Extras.Insert(Index, Extras);
end;
function TOrder.RemoveLines(Value : TOrderLine): Integer;
begin
  Result := _Lines.Remove(Value);
end;
function TOrder.RemoveArchive(Value : TOrderLine): Integer;
begin
  Result := _Archive.Remove(Value);
end;
function TOrder.RemoveExtras(Value : TOrderLine): Integer;
begin
  Result := _Extras.Remove(Value);
end;
procedure TOrder.SetId(const Value: string);
begin
  _Id.Value := Value;
end;
procedure TOrder.SetDescription(const Value: string);
begin
  if (POAppLanguage = PODbLanguage) then
    inherited
  else if _Description.Required and (_Description.Value = '') then
    inherited SetDescription(Format('[%s]',[Value]));
  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_Description', Value);
end;
procedure TOrder.SetENG_Description(const Value: string);
begin
  _ENG_Description.Value := Value;
  if (PODbLanguage = mlEnglish) and (_Description.Value <> Value) then
    _Description.Value := Value;
end;
procedure TOrder.SetQuantity(Value: Integer);
begin
  _Quantity.Value := Value;
end;
procedure TOrder.SetPrice(Value: Double);
begin
  _Price.Value := Value;
end;
procedure TOrder.SetPaid(Value: Boolean);
begin
  _Paid.Value := Value;
end;
procedure TOrder.SetOrderDate(Value: TDateTime);
begin
  _OrderDate.Value := Value;
end;
procedure TOrder.SetAttachment(const Value: string);
begin
  _Attachment.Value := Value;
end;
procedure TOrder.SetNotes(const Value: string);
begin
  _Notes.Value := Value;
end;
procedure TOrder.SetLogo(const Value: string);
begin
  _Logo.Value := Value;
end;
procedure TOrder.SetAddress(Value: TVtPermaObject);
begin
  _Address.Value := Value;
end;
procedure TOrder.SetLines(Index: Integer; Value: TOrderLine);
begin
  _Lines[Index] := Value;
end;
procedure TOrder.SetExtras(Index: Integer; Value: TOrderLine);
begin
  _Extras[Index] := Value;
end;
procedure TOrder.SetDetailDescription(const Value: string);
begin
  _DetailDescription.Value := Value;
end;
{ TOrderLine }
class function TOrderLine.GetClassDescription : string;
begin
  Result := ORDERLINE_CLASS_DESCRIPTION;
end;
class function TOrderLine.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := inherited GetPropHelpContext(PropertyName);
  if PropertyName = '' then 
    Result := 20000;
end;
class function TOrderLine.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Order') then
    Result := ORDERLINE_ORDER
  else if SameText(PropertyName, 'Product') then
    Result := ORDERLINE_PRODUCT;
end;
class function TOrderLine.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
;
end;
class function TOrderLine.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
function TOrderLine.GetAttribute(const PropertyName : string) : TPermaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Order') then
    Result := _Order
 else if SameText(PropertyName, 'Product') then
    Result := _Product;
end;
procedure TOrderLine.BeforeCreateAttributes;
begin
  _Order := TVtPermaReference.Create(self);
  _Product := TVtPermaString.Create(self);
  inherited;
end;
procedure TOrderLine.AfterCreateAttributes;
begin
  inherited;
  _Order.Position := 0;
  _Order.Required := True;
  _Order.DisplaySize := 10;
  _Product.Position := 1;
  _Product.CharCase := ccLowerCase;
  _UpdateTimeStamp.Position := 2;
  _UpdateTimeStamp.Visible := False;
end;
procedure TOrderLine.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Order.CheckValid(ErrorList, GetDisplayLabel('Order'));
  _Product.CheckValid(ErrorList, GetDisplayLabel('Product'));
end;
function TOrderLine.ReferenceToMasterCount : integer;
begin
  Result := 1;
end;
procedure TOrderLine.GetReferenceToMaster(Index: integer;
  out MasterReference : TVtPermaReference; out MasterContainerName : string);
begin
  case Index of
    0 : begin MasterReference := _Order; MasterContainerName := 'Lines' end;
  else begin MasterReference := nil; MasterContainerName := ''; end;
  end;
end;
function TOrderLine.GetOrder: TOrder;
begin
  Result := _Order.Value as TOrder;
end;
function TOrderLine.GetProduct: string;
begin
  Result := _Product.Value;
end;
procedure TOrderLine.SetOrder(Value: TOrder);
begin
  _Order.Value := Value;
end;
procedure TOrderLine.SetProduct(const Value: string);
begin
  _Product.Value := Value;
end;
initialization
  VtPermaPersistence.POClassPrefix := 'Qx';
  PermaRegisterClasses([
    TOrderLine
  ]);
end.

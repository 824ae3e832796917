unit Lookups;

interface

uses
  PermaPersistence, VtPermaPersistence, VtPermaAttributes, classes;

type
  TColour = class;

  TColour = class(TVtPermaObject)
  {POMETADATA stored 'COLOURS';
    Name: String(30) stored 'NAME' required;
    Code: Integer stored 'CODE'; }
    _Name: TVtPermaString;
    _Code: TVtPermaInteger;
  private
  protected
    function GetName: string; virtual;
    function GetCode: Integer; virtual;
    procedure SetName(const Value: string); virtual;
    procedure SetCode(Value: Integer); virtual;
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
    property Name: string read GetName write SetName;
    property Code: Integer read GetCode write SetCode;
  end;

implementation

uses
  SysUtils, TypInfo, VtMultiLanguage;

{ TColour }
class function TColour.GetClassDescription : string;
begin
  Result := 'Colore';
end;
class function TColour.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := inherited GetPropHelpContext(PropertyName);
  if PropertyName = '' then 
    Result := 0;
end;
class function TColour.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Name') then
    Result := 'Nome'#13#10'del colore';
end;
class function TColour.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Name') then
    Result := 'Nome ''breve''';
end;
class function TColour.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
function TColour.GetAttribute(const PropertyName : string) : TPermaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Name') then
    Result := _Name
 else if SameText(PropertyName, 'Code') then
    Result := _Code;
end;
procedure TColour.BeforeCreateAttributes;
begin
  _Name := TVtPermaString.Create(self);
  _Code := TVtPermaInteger.Create(self);
  inherited;
end;
procedure TColour.AfterCreateAttributes;
begin
  inherited;
  _Name.Position := 0;
  _Name.Required := True;
  _Code.Position := 1;
  _Code.MinValue := 0;
  _Code.MaxValue := 255;
end;
procedure TColour.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Name.CheckValid(ErrorList, GetDisplayLabel('Name'));
  _Code.CheckValid(ErrorList, GetDisplayLabel('Code'));
end;
function TColour.GetName: string;
begin
  Result := _Name.Value;
end;
function TColour.GetCode: Integer;
begin
  Result := _Code.Value;
end;
procedure TColour.SetName(const Value: string);
begin
  _Name.Value := Value;
end;
procedure TColour.SetCode(Value: Integer);
begin
  _Code.Value := Value;
end;
initialization
  PermaRegisterClasses([
    TColour
  ]);
end.

unit PermaPersistence;

interface

uses
  Classes, PermaTypes;

type
  TPermaObject = class;
  TPermaObjectClass = class of TPermaObject;
  TPermaAttributeMetadata = class(TObject)
  end;

  TPermaAttribute = class(TPersistent)
  private
    FOwner: TPermaObject;
    function GetName: string;
  public
    constructor Create(AOwner: TPermaObject; AMetadata: TPermaAttributeMetadata = nil); virtual;
    property Name: string read GetName;
    property Owner: TPermaObject read FOwner;
  end;

  TPermaString = class(TPermaAttribute)
  private
    FValue: string;
  public
    property Value: string read FValue write FValue;
  end;

  TPermaMemo = class(TPermaAttribute)
  private
    FValue: string;
  public
    property Value: string read FValue write FValue;
  end;

  TPermaBlob = class(TPermaAttribute)
  private
    FValue: string;
  public
    property Value: string read FValue write FValue;
  end;

  TPermaInteger = class(TPermaAttribute)
  private
    FValue: Integer;
  public
    property Value: Integer read FValue write FValue;
  end;

  TPermaFloat = class(TPermaAttribute)
  private
    FValue: Double;
  public
    property Value: Double read FValue write FValue;
  end;

  TPermaBoolean = class(TPermaAttribute)
  private
    FValue: Boolean;
  public
    property Value: Boolean read FValue write FValue;
  end;

  TPermaDateTime = class(TPermaAttribute)
  private
    FValue: TDateTime;
  public
    property Value: TDateTime read FValue write FValue;
  end;

  TPermaComplex = class(TPermaAttribute)
  private
    FRequiredClass: TPermaObjectClass;
  public
    property RequiredClass: TPermaObjectClass read FRequiredClass;
  end;

  TPermaReference = class(TPermaComplex)
  private
    FValue: TPermaObject;
  public
    property Value: TPermaObject read FValue write FValue;
  end;

  TPermaContainer = class(TPermaComplex)
  private
    function GetCount: Integer;
    function GetItem(Index: Integer): TPermaObject;
    procedure SetItem(Index: Integer; Value: TPermaObject);
  public
    function Add(AObject: TPermaObject): Integer;
    procedure Insert(Index: Integer; AObject: TPermaObject);
    function Remove(AObject: TPermaObject): Integer;
    procedure Delete(Index: Integer);
    procedure Clear;
    function IndexOf(AObject: TPermaObject): Integer;
    property Count: Integer read GetCount;
    property Items[Index: Integer]: TPermaObject read GetItem write SetItem; default;
  end;

  TPermaParts = class(TPermaContainer)
  end;

  TPermaReferences = class(TPermaContainer)
  end;

  TPermaObject = class(TPersistent)
  private
    FId: string;
  protected
    procedure AfterAssign; virtual;
    procedure AfterContentChange(Container: TPermaContainer; ChangeType: TPermaContentChangeType;
      Index: Integer; AObject: TPermaObject); virtual;
    procedure AfterCreateAttributes; virtual;
    procedure BeforeContentChange(Container: TPermaContainer; ChangeType: TPermaContentChangeType;
      Index: Integer; AObject: TPermaObject); virtual;
    procedure BeforeCreateAttributes; virtual;
    procedure BeforeDispose; virtual;
  public
    property Id: string read FId write FId;
  end;

procedure PermaRegisterClasses(const AClasses: array of TPermaObjectClass);

implementation

function TPermaAttribute.GetName: string;
begin
end;

constructor TPermaAttribute.Create(AOwner: TPermaObject; AMetadata: TPermaAttributeMetadata);
begin
end;

function TPermaContainer.GetCount: Integer;
begin
end;

function TPermaContainer.GetItem(Index: Integer): TPermaObject;
begin
end;

procedure TPermaContainer.SetItem(Index: Integer; Value: TPermaObject);
begin
end;

function TPermaContainer.Add(AObject: TPermaObject): Integer;
begin
end;

procedure TPermaContainer.Insert(Index: Integer; AObject: TPermaObject);
begin
end;

function TPermaContainer.Remove(AObject: TPermaObject): Integer;
begin
end;

procedure TPermaContainer.Delete(Index: Integer);
begin
end;

procedure TPermaContainer.Clear;
begin
end;

function TPermaContainer.IndexOf(AObject: TPermaObject): Integer;
begin
end;

procedure TPermaObject.AfterAssign;
begin
end;

procedure TPermaObject.AfterContentChange(Container: TPermaContainer; ChangeType: TPermaContentChangeType;
  Index: Integer; AObject: TPermaObject);
begin
end;

procedure TPermaObject.AfterCreateAttributes;
begin
end;

procedure TPermaObject.BeforeContentChange(Container: TPermaContainer; ChangeType: TPermaContentChangeType;
  Index: Integer; AObject: TPermaObject);
begin
end;

procedure TPermaObject.BeforeCreateAttributes;
begin
end;

procedure TPermaObject.BeforeDispose;
begin
end;

procedure PermaRegisterClasses(const AClasses: array of TPermaObjectClass);
begin
end;

end.

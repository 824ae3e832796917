unit VtPermaPersistence;

interface

uses
  Classes, PermaTypes, PermaPersistence, VtPermaAttributes, VtMultiLanguage;

type
  TVtPermaObject = class(TPermaObject)
  published
    _Description: TVtPermaString;
    _UpdateTimeStamp: TVtPermaDateTime;
    // The identity and description every class inherits from the base table (Id, DX).
    _ID: TVtPermaString;
    _DX: TVtPermaString;
  protected
    function GetDescription: string; virtual;
    procedure SetDescription(const Value: string); virtual;
    procedure CheckValues(ErrorList: TStringList); virtual;
    function ReferenceToMasterCount: Integer; virtual;
    procedure GetReferenceToMaster(Index: Integer; out MasterReference: TVtPermaReference;
      out MasterContainerName: string); virtual;
    procedure AfterAssign; override;
    procedure AfterContentChange(Container: TPermaContainer; ChangeType: TPermaContentChangeType;
      Index: Integer; AObject: TPermaObject); override;
    procedure AfterCreateAttributes; override;
    procedure BeforeContentChange(Container: TPermaContainer; ChangeType: TPermaContentChangeType;
      Index: Integer; AObject: TPermaObject); override;
    procedure BeforeCreateAttributes; override;
    procedure BeforeDispose; override;
  public
    function GetDetailDescription: string; virtual;
    class function HasMultiLanguageAttributes: Boolean; virtual;
    class function HasDescriptionLocalized: Boolean; virtual;
    class function GetClassDescription: string; virtual;
    class function GetPropHelpContext(const PropertyName: string): Integer; virtual;
    class function GetIDSize: Integer; virtual;
    class function GetDisplayLabel(const PropertyName: string): string; virtual;
    class function GetEditCaption(const PropertyName: string): string; virtual;
    class function GetColumnTitle(const PropertyName: string): string; virtual;
    class function isDictionarySystemClass: Boolean; virtual;
    class function DetailReferencesCount: Integer; virtual;
    class function ContainerCount: Integer; virtual;
    procedure GetDetailReference(Index: Integer; out References: TVtPermaReferences;
      out MasterAttribName: string); virtual;
    function GetDetailContainer(Index: Integer): TPermaContainer; virtual;
    function GetAttribute(const PropertyName: string): TPermaAttribute; virtual;
  published
    property Description: string read GetDescription write SetDescription;
  end;

  TVtSelectObject = class(TVtPermaObject)
  end;

var
  POClassPrefix: string;
  POAppLanguage: TAppLanguage;
  PODbLanguage: TAppLanguage;
  AAppLanguageID: array[TAppLanguage] of string;

procedure DisposeReferences(References: TVtPermaReferences; ConflictAction: TPermaConflictAction = caFail);

implementation

function TVtPermaObject.GetDescription: string;
begin
end;

procedure TVtPermaObject.SetDescription(const Value: string);
begin
end;

procedure TVtPermaObject.CheckValues(ErrorList: TStringList);
begin
end;

function TVtPermaObject.ReferenceToMasterCount: Integer;
begin
end;

procedure TVtPermaObject.GetReferenceToMaster(Index: Integer; out MasterReference: TVtPermaReference;
  out MasterContainerName: string);
begin
end;

procedure TVtPermaObject.AfterAssign;
begin
end;

procedure TVtPermaObject.AfterContentChange(Container: TPermaContainer; ChangeType: TPermaContentChangeType;
  Index: Integer; AObject: TPermaObject);
begin
end;

procedure TVtPermaObject.AfterCreateAttributes;
begin
end;

procedure TVtPermaObject.BeforeContentChange(Container: TPermaContainer; ChangeType: TPermaContentChangeType;
  Index: Integer; AObject: TPermaObject);
begin
end;

procedure TVtPermaObject.BeforeCreateAttributes;
begin
end;

procedure TVtPermaObject.BeforeDispose;
begin
end;

function TVtPermaObject.GetDetailDescription: string;
begin
end;

class function TVtPermaObject.HasMultiLanguageAttributes: Boolean;
begin
end;

class function TVtPermaObject.HasDescriptionLocalized: Boolean;
begin
end;

class function TVtPermaObject.GetClassDescription: string;
begin
end;

class function TVtPermaObject.GetPropHelpContext(const PropertyName: string): Integer;
begin
end;

class function TVtPermaObject.GetIDSize: Integer;
begin
end;

class function TVtPermaObject.GetDisplayLabel(const PropertyName: string): string;
begin
end;

class function TVtPermaObject.GetEditCaption(const PropertyName: string): string;
begin
end;

class function TVtPermaObject.GetColumnTitle(const PropertyName: string): string;
begin
end;

class function TVtPermaObject.isDictionarySystemClass: Boolean;
begin
end;

class function TVtPermaObject.DetailReferencesCount: Integer;
begin
end;

class function TVtPermaObject.ContainerCount: Integer;
begin
end;

procedure TVtPermaObject.GetDetailReference(Index: Integer; out References: TVtPermaReferences;
  out MasterAttribName: string);
begin
end;

function TVtPermaObject.GetDetailContainer(Index: Integer): TPermaContainer;
begin
end;

function TVtPermaObject.GetAttribute(const PropertyName: string): TPermaAttribute;
begin
end;

procedure DisposeReferences(References: TVtPermaReferences; ConflictAction: TPermaConflictAction);
begin
end;

end.

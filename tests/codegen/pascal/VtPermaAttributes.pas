unit VtPermaAttributes;

interface

uses
  Classes, PermaPersistence, VtClasses, VtMultiLanguage;

type
  TVtPermaString = class(TPermaString)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FDisplaySize: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FDefaultValue: string;
    FCharCase: TVtCharCase;
    FIsMultiLanguage: Boolean;
    FIsTranslation: Boolean;
    FShowTrx: Boolean;
  public
    OwnerMultiLangAttr: TVtPermaString;
    MultiLangTrxAttributes: array[TAppLanguage] of TVtPermaString;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property DisplaySize: Integer read FDisplaySize write FDisplaySize;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property DefaultValue: string read FDefaultValue write FDefaultValue;
    property CharCase: TVtCharCase read FCharCase write FCharCase;
    property IsMultiLanguage: Boolean read FIsMultiLanguage write FIsMultiLanguage;
    property IsTranslation: Boolean read FIsTranslation write FIsTranslation;
    property ShowTrx: Boolean read FShowTrx write FShowTrx;
  end;

  TVtPermaInteger = class(TPermaInteger)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FDisplaySize: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FMinValue: Integer;
    FMaxValue: Integer;
    FDefaultValue: Integer;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property DisplaySize: Integer read FDisplaySize write FDisplaySize;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property MinValue: Integer read FMinValue write FMinValue;
    property MaxValue: Integer read FMaxValue write FMaxValue;
    property DefaultValue: Integer read FDefaultValue write FDefaultValue;
  end;

  TVtPermaFloat = class(TPermaFloat)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FDisplaySize: Integer;
    FDisplayFormat: string;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FMinValue: Double;
    FMaxValue: Double;
    FDefaultValue: Double;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property DisplaySize: Integer read FDisplaySize write FDisplaySize;
    property DisplayFormat: string read FDisplayFormat write FDisplayFormat;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property MinValue: Double read FMinValue write FMinValue;
    property MaxValue: Double read FMaxValue write FMaxValue;
    property DefaultValue: Double read FDefaultValue write FDefaultValue;
  end;

  TVtPermaBoolean = class(TPermaBoolean)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FDisplaySize: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FDefaultValue: Boolean;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property DisplaySize: Integer read FDisplaySize write FDisplaySize;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property DefaultValue: Boolean read FDefaultValue write FDefaultValue;
  end;

  TVtPermaDateTime = class(TPermaDateTime)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FDisplaySize: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FMinValue: TDateTime;
    FMaxValue: TDateTime;
    FDefaultValue: TDateTime;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property DisplaySize: Integer read FDisplaySize write FDisplaySize;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property MinValue: TDateTime read FMinValue write FMinValue;
    property MaxValue: TDateTime read FMaxValue write FMaxValue;
    property DefaultValue: TDateTime read FDefaultValue write FDefaultValue;
  end;

  TVtPermaMemo = class(TPermaMemo)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FDisplaySize: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FCharCase: TVtCharCase;
    FIsMultiLanguage: Boolean;
    FIsTranslation: Boolean;
    FShowTrx: Boolean;
  public
    OwnerMultiLangAttr: TVtPermaMemo;
    MultiLangTrxAttributes: array[TAppLanguage] of TVtPermaMemo;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property DisplaySize: Integer read FDisplaySize write FDisplaySize;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property CharCase: TVtCharCase read FCharCase write FCharCase;
    property IsMultiLanguage: Boolean read FIsMultiLanguage write FIsMultiLanguage;
    property IsTranslation: Boolean read FIsTranslation write FIsTranslation;
    property ShowTrx: Boolean read FShowTrx write FShowTrx;
  end;

  TVtPermaReference = class(TPermaReference)
  private
    FRequired: Boolean;
    FDisplaySize: Integer;
    FPosition: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FOldReferencedObject: TPermaObject;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property DisplaySize: Integer read FDisplaySize write FDisplaySize;
    property Position: Integer read FPosition write FPosition;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property OldReferencedObject: TPermaObject read FOldReferencedObject write FOldReferencedObject;
  end;

  TVtPermaReferences = class(TPermaReferences)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
  end;

  TVtPermaParts = class(TPermaParts)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
  end;

  TVtPermaCurrency = class(TPermaAttribute)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FMinValue: Currency;
    FMaxValue: Currency;
    FValue: Currency;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
    property Value: Currency read FValue write FValue;
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property MinValue: Currency read FMinValue write FMinValue;
    property MaxValue: Currency read FMaxValue write FMaxValue;
  end;

  TVtPermaBlob = class(TPermaBlob)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
  end;

  TVtPermaGraphic = class(TPermaAttribute)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FValue: string;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
    property Value: string read FValue write FValue;
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
  end;

  TVtPermaPart = class(TPermaComplex)
  private
    FRequired: Boolean;
    FPosition: Integer;
    FVisible: Boolean;
    FReadOnly: Boolean;
    FValue: TPermaObject;
  public
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
    property Value: TPermaObject read FValue write FValue;
  published
    property Required: Boolean read FRequired write FRequired;
    property Position: Integer read FPosition write FPosition;
    property Visible: Boolean read FVisible write FVisible;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
  end;

implementation

procedure TVtPermaString.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaInteger.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaFloat.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaBoolean.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaDateTime.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaMemo.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaReference.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaReferences.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaParts.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaCurrency.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaBlob.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaGraphic.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TVtPermaPart.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

end.

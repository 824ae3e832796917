unit MOrder;

interface

uses
  MModel, PermaPersistence, PermaTypes, VtPermaPersistence, VtPermaAttributes, VtPermaFilter, VtClasses, Classes;

const
  MODEL_VERSION = 2;
type
  TQxOrder = class;

  TQxOrder = class(TOrder)
  {POMETADATA stored 'ORDERS'; }
  end;

implementation

uses
  SysUtils, TypInfo, VtMultiLanguage;

initialization
  PermaRegisterClasses([
    TQxOrder
  ]);
end.

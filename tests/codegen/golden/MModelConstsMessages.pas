unit MModelConsts;
//********************************************************************
// Unit di risorse delle classi PermaObject generata automaticamente  
// da Corvix con l'uso del componente VtUnitMaker.                    
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

resourcestring
  STR_TITLE = 'Modello';
  function ORDER_CLASS_DESCRIPTION : string;
  function ORDER_ID : string;
  function ORDER_ID_EDIT : string;
  function ORDER_ID_TITLE : string;
  function ORDER_DESCRIPTION : string;
  function ORDER_DESCRIPTION_EDIT : string;
  function ORDER_DESCRIPTION_TITLE : string;
  function ORDER_ENG_DESCRIPTION : string;
  function ORDER_ENG_DESCRIPTION_EDIT : string;
  function ORDER_ENG_DESCRIPTION_TITLE : string;
  function ORDER_QUANTITY_EDIT : string;
  function ORDER_QUANTITY_TITLE : string;
  function ORDER_PRICE : string;
  function ORDER_PRICE_EDIT : string;
  function ORDER_PRICE_TITLE : string;
  function ORDER_ORDERDATE_EDIT : string;
  function ORDER_ORDERDATE_TITLE : string;
  function ORDER_NOTES : string;
  function ORDER_NOTES_EDIT : string;
  function ORDER_NOTES_TITLE : string;
  function ORDER_LINES : string;
  function ORDER_LINES_EDIT : string;
  function ORDER_LINES_TITLE : string;
  function ORDERLINE_CLASS_DESCRIPTION : string;
  function ORDERLINE_ORDER : string;
  function ORDERLINE_ORDER_EDIT : string;
  function ORDERLINE_ORDER_TITLE : string;
  function ORDERLINE_PRODUCT : string;
  function ORDERLINE_PRODUCT_EDIT : string;
  function ORDERLINE_PRODUCT_TITLE : string;

  procedure RegisterMessages;

implementation

uses VtMultiLanguage;

  function ORDER_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguage('TOrder','_Class_description','Ordine è','Customer''s order'); end;
  function ORDER_ID : string; begin Result := GetMsgMultiLanguage('TOrder','Id.DisplayLabel','Codice','Code'); end;
  function ORDER_ID_EDIT : string; begin Result := GetMsgMultiLanguage('TOrder','Id.EditCaption','Codice','Code'); end;
  function ORDER_ID_TITLE : string; begin Result := GetMsgMultiLanguage('TOrder','Id.ColumnTitle','Codice','Code'); end;
  function ORDER_DESCRIPTION : string; begin Result := GetMsgMultiLanguage('TOrder','Description.DisplayLabel','Descrizione','Description'); end;
  function ORDER_DESCRIPTION_EDIT : string; begin Result := GetMsgMultiLanguage('TOrder','Description.EditCaption','Descrizione','Description'); end;
  function ORDER_DESCRIPTION_TITLE : string; begin Result := GetMsgMultiLanguage('TOrder','Description.ColumnTitle','Descrizione','Description'); end;
  function ORDER_ENG_DESCRIPTION : string; begin Result := GetMsgMultiLanguage('TOrder','ENG_Description.DisplayLabel','Descrizione (Inglese)','Description (English)'); end;
  function ORDER_ENG_DESCRIPTION_EDIT : string; begin Result := GetMsgMultiLanguage('TOrder','ENG_Description.EditCaption','Descrizione (Inglese)','Description (English)'); end;
  function ORDER_ENG_DESCRIPTION_TITLE : string; begin Result := GetMsgMultiLanguage('TOrder','ENG_Description.ColumnTitle','Descrizione (Inglese)','Description (English)'); end;
  function ORDER_QUANTITY_EDIT : string; begin Result := GetMsgMultiLanguage('TOrder','Quantity.EditCaption','Quantità',''); end;
  function ORDER_QUANTITY_TITLE : string; begin Result := GetMsgMultiLanguage('TOrder','Quantity.ColumnTitle','Quantità',''); end;
  function ORDER_PRICE : string; begin Result := GetMsgMultiLanguage('TOrder','Price.DisplayLabel','Prezzo','Price'); end;
  function ORDER_PRICE_EDIT : string; begin Result := GetMsgMultiLanguage('TOrder','Price.EditCaption','Prezzo','Price'); end;
  function ORDER_PRICE_TITLE : string; begin Result := GetMsgMultiLanguage('TOrder','Price.ColumnTitle','Prezzo','Price'); end;
  function ORDER_ORDERDATE_EDIT : string; begin Result := GetMsgMultiLanguage('TOrder','OrderDate.EditCaption','Data','Date'); end;
  function ORDER_ORDERDATE_TITLE : string; begin Result := GetMsgMultiLanguage('TOrder','OrderDate.ColumnTitle','Data','Date'); end;
  function ORDER_NOTES : string; begin Result := GetMsgMultiLanguage('TOrder','Notes.DisplayLabel','Note','Notes'); end;
  function ORDER_NOTES_EDIT : string; begin Result := GetMsgMultiLanguage('TOrder','Notes.EditCaption','Note','Notes'); end;
  function ORDER_NOTES_TITLE : string; begin Result := GetMsgMultiLanguage('TOrder','Notes.ColumnTitle','Note','Notes'); end;
  function ORDER_LINES : string; begin Result := GetMsgMultiLanguage('TOrder','Lines.DisplayLabel','Righe','Lines'); end;
  function ORDER_LINES_EDIT : string; begin Result := GetMsgMultiLanguage('TOrder','Lines.EditCaption','Righe','Lines'); end;
  function ORDER_LINES_TITLE : string; begin Result := GetMsgMultiLanguage('TOrder','Lines.ColumnTitle','Righe','Lines'); end;
  function ORDERLINE_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguage('TOrderLine','_Class_description','TOrderLine',''); end;
  function ORDERLINE_ORDER : string; begin Result := GetMsgMultiLanguage('TOrderLine','Order.DisplayLabel','Ordine','Order'); end;
  function ORDERLINE_ORDER_EDIT : string; begin Result := GetMsgMultiLanguage('TOrderLine','Order.EditCaption','Ordine','Order'); end;
  function ORDERLINE_ORDER_TITLE : string; begin Result := GetMsgMultiLanguage('TOrderLine','Order.ColumnTitle','Ordine','Order'); end;
  function ORDERLINE_PRODUCT : string; begin Result := GetMsgMultiLanguage('TOrderLine','Product.DisplayLabel','Prodotto ''x''','Product'); end;
  function ORDERLINE_PRODUCT_EDIT : string; begin Result := GetMsgMultiLanguage('TOrderLine','Product.EditCaption','Prodotto ''x''','Product'); end;
  function ORDERLINE_PRODUCT_TITLE : string; begin Result := GetMsgMultiLanguage('TOrderLine','Product.ColumnTitle','Prodotto ''x''','Product'); end;

  procedure RegisterMessages;
  begin
    StartMessagesRegistration('TOrder');
    Try
      ORDER_CLASS_DESCRIPTION;
      ORDER_ID;
      ORDER_ID_EDIT;
      ORDER_ID_TITLE;
      ORDER_DESCRIPTION;
      ORDER_DESCRIPTION_EDIT;
      ORDER_DESCRIPTION_TITLE;
      ORDER_ENG_DESCRIPTION;
      ORDER_ENG_DESCRIPTION_EDIT;
      ORDER_ENG_DESCRIPTION_TITLE;
      ORDER_QUANTITY_EDIT;
      ORDER_QUANTITY_TITLE;
      ORDER_PRICE;
      ORDER_PRICE_EDIT;
      ORDER_PRICE_TITLE;
      ORDER_ORDERDATE_EDIT;
      ORDER_ORDERDATE_TITLE;
      ORDER_NOTES;
      ORDER_NOTES_EDIT;
      ORDER_NOTES_TITLE;
      ORDER_LINES;
      ORDER_LINES_EDIT;
      ORDER_LINES_TITLE;
    Finally
      EndMessagesRegistration('TOrder');
    End;
    StartMessagesRegistration('TOrderLine');
    Try
      ORDERLINE_CLASS_DESCRIPTION;
      ORDERLINE_ORDER;
      ORDERLINE_ORDER_EDIT;
      ORDERLINE_ORDER_TITLE;
      ORDERLINE_PRODUCT;
      ORDERLINE_PRODUCT_EDIT;
      ORDERLINE_PRODUCT_TITLE;
    Finally
      EndMessagesRegistration('TOrderLine');
    End;
  end;
end.

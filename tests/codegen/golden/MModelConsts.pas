unit MModelConsts;
//********************************************************************
// Resources Unit for PermaObjects classes automatically generated    
// by Corvix with the component VtUnitMaker.                          
//                                                                    
// NEVER MODIFY THIS UNIT BY HAND!                                    
//********************************************************************

interface

resourcestring
  STR_TITLE = 'Modello';
  ORDER_CLASS_DESCRIPTION = 'Ordine è';
  ORDER_ID = 'Codice';
  ORDER_ID_EDIT = 'Codice';
  ORDER_ID_TITLE = 'Codice';
  ORDER_DESCRIPTION = 'Descrizione';
  ORDER_DESCRIPTION_EDIT = 'Descrizione';
  ORDER_DESCRIPTION_TITLE = 'Descrizione';
  ORDER_ENG_DESCRIPTION = 'Descrizione';
  ORDER_ENG_DESCRIPTION_EDIT = 'Descrizione';
  ORDER_ENG_DESCRIPTION_TITLE = 'Descrizione';
  ORDER_QUANTITY_EDIT = 'Quantità';
  ORDER_QUANTITY_TITLE = 'Quantità';
  ORDER_PRICE = 'Prezzo';
  ORDER_PRICE_EDIT = 'Prezzo';
  ORDER_PRICE_TITLE = 'Prezzo';
  ORDER_ORDERDATE_EDIT = 'Data';
  ORDER_ORDERDATE_TITLE = 'Data';
  ORDER_NOTES = 'Note';
  ORDER_NOTES_EDIT = 'Note';
  ORDER_NOTES_TITLE = 'Note';
  ORDER_LINES = 'Righe';
  ORDER_LINES_EDIT = 'Righe';
  ORDER_LINES_TITLE = 'Righe';
  ORDERLINE_CLASS_DESCRIPTION = 'TOrderLine';
  ORDERLINE_ORDER = 'Ordine';
  ORDERLINE_ORDER_EDIT = 'Ordine';
  ORDERLINE_ORDER_TITLE = 'Ordine';
  ORDERLINE_PRODUCT = 'Prodotto ''x''';
  ORDERLINE_PRODUCT_EDIT = 'Prodotto ''x''';
  ORDERLINE_PRODUCT_TITLE = 'Prodotto ''x''';

implementation

end.

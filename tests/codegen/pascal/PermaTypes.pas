unit PermaTypes;

interface

type
  TPermaContentChangeType = (ctAdd, ctAddRef, ctRemove, ctReplace, ctClear);
  TPermaConflictAction = (caIgnore, caFail);

implementation

end.

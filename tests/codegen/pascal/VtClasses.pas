unit VtClasses;

interface

type
  TVtCharCase = (ccNormal, ccUpperCase, ccLowerCase);

implementation

end.

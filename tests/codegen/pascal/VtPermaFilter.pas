unit VtPermaFilter;

interface

implementation

end.

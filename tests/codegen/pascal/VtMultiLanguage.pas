unit VtMultiLanguage;

interface

type
  TAppLanguage = (mlItalian, mlEnglish, mlGerman, mlSpanish, mlFrench, mlPortuguese);

function GetMsgMultiLanguage(const AClassName, AKey, AItalian, AEnglish: string): string;
procedure StartMessagesRegistration(const AClassName: string);
procedure EndMessagesRegistration(const AClassName: string);

implementation

function GetMsgMultiLanguage(const AClassName, AKey, AItalian, AEnglish: string): string;
begin
end;

procedure StartMessagesRegistration(const AClassName: string);
begin
end;

procedure EndMessagesRegistration(const AClassName: string);
begin
end;

end.

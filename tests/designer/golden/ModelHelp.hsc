[ApplicationName].hlp
8
...
0
1
[ApplicationName]



FALSE
0x410

1
BrowseButtons()
0
FALSE

TRUE
PNG
16777215
0
255
128
255

TRUE
FALSE
TRUE
0
0
640
480
TRUE
FALSE
1
TRUE
FALSE
Contents
Contents of
Index
Index of
Next
Previous
FALSE

6
1000
Scribble1000
Modello Dati
Shop;Tabella/Classe;Classi Tabelle;Schema database



Writing



FALSE
30
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Shop 
\par \plain\f1\fs24\b\i Definizione schema della base dati\plain\f3\fs20\cf1 \{keepn\}
\par 
\par 
\par \plain\f1\fs20\cf9\b Elenco archivi contenuti nella base dati:
\par \pard\tx3000\tx3000\tx4000\plain\f1\fs18\b Nome tabella\tab Nome classe\tab Descrizione
\par \plain\f1\fs16\plain\f1\fs16\cf6\strike CUSTOMER\plain\plain\f1\fs16\cf1 \{linkID=10000\}\tab \plain\f1\fs16TCustomer           \tab \plain\f1\fs16Customers \{main\} \\ list
\par 
\par \plain\f1\fs20\cf9\b Classi embedded contenute nella base dati:
\par \pard\tx3000\tx3000\tx4000\plain\f1\fs18\b Nome tabella\tab Nome classe\tab Descrizione
\par \plain\f1\fs16\plain\f1\fs16\cf6\strike ADDRESS\plain\plain\f1\fs16\cf1 \{linkID=20000\}\tab \plain\f1\fs16TAddress            \tab \plain\f1\fs16Addresses
\par 
\par \plain\f1\fs20\cf9\b Classi di sistema:
\par \pard\tx3000\tx3000\tx4000\plain\f1\fs18\b Nome tabella\tab Nome classe\tab Descrizione
\par \plain\f1\fs16\plain\f1\fs16\cf6\strike CATEGORY\plain\plain\f1\fs16\cf1 \{linkID=30000\}\tab \plain\f1\fs16TCategory           \tab \plain\f1\fs16Categories
\par 
\par \plain\f1\fs20\cf9\b Elenco stored procedure contenute nella base dati:
\par \pard\tx3000\tx3000\tx4000\plain\f1\fs18\b Nome Procedura\tab Descrizione
\par \plain\f1\fs16\plain\f1\fs16\cf6\strike SPTOTALS\plain\plain\f1\fs16\cf1 \{linkID=99990001\}\tab \plain\f1\fs16Totals
\par 
\par \plain\f1\fs20\cf9\b Elenco Viste logiche contenute nella base dati:
\par \pard\tx3000\tx3000\tx4000\plain\f1\fs18\b Nome Vista\tab Descrizione
\par \plain\f1\fs16\plain\f1\fs16\cf6\strike VICUSTOMERS\plain\plain\f1\fs16\cf1 \{linkID=99980001\}\tab \plain\f1\fs16Customer codes
\par 
\par \plain\f4\fs16\cf9\cf2Ultima revisione: <time>
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
10000
Scribble10000
TABELLA/CLASSE_CUSTOMER
CUSTOMER;Customers {main} \ list



Writing



FALSE
39
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Tabella/Classe CUSTOMER (TCustomer)
\par \plain\f1\fs24\b\i Customers \{main\} \\ list
\par 
\par \plain\f1\fs20\cf9\b Struttura Tabella/Classe:
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Nome campo\tab Nome attribuito\tab Tipo\tab Rif.\tab Dim.\tab Vis.\tab Dec.\tab Obbl.\tab Trad.\tab Descrizione breve
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6 CODE\plain\plain\f1\fs16\tab \plain\f1\fs16Code                          \tab \plain\f1\fs16Carattere   \tab  No \plain\f1\fs16\tab 10 \tab 10 \tab    \tab Sì\tab No\tab Code
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6 CATEGORY\plain\plain\f1\fs16\tab \plain\f1\fs16Category                      \tab \plain\f1\fs16Riferimento \tab \plain\f1\fs16\cf6\strike  Sì \plain\plain\f1\fs16\cf1 \{linkID=30000\}\plain\f1\fs16\tab    \tab 0  \tab    \tab No\tab No\tab Category
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6 NOHELP\plain\plain\f1\fs16\tab \plain\f1\fs16NoHelp                        \tab \plain\f1\fs16Carattere   \tab  No \plain\f1\fs16\tab 5  \tab 5  \tab    \tab No\tab No\tab NoHelp
\par 
\par 
\par \plain\f1\fs20\cf9\b Indici Tabella/Classe:
\par \pard\tx3000\tx4500\tx6000\tx75000\plain\f1\fs18\b Nome indice\tab Campi
\par \pard\tx3000\tx4500\tx6000\tx75000\plain\f1\fs18\b\tab Descrizione breve
\par \pard\tx3000\tx4500\tx6000\tx75000\plain\f1\fs16 \plain\f1\fs16\cf6 CUSTOMER1\plain\plain\f1\fs16\tab \plain\f1\fs16CODE
\par \pard\tx3000\tx4500\tx6000\tx75000\plain\f1\fs16\tab CUSTOMER1
\par 
\par 
\par \plain\f1\fs20\cf9\b Relazioni con altre tabelle/archivi:
\par \pard\tx4000\tx6000\tx8000\plain\f1\fs18\b Nome relazione\tab  Campi della relazione
\par \pard\tx4000\tx6000\tx8000\plain\f1\fs18\b Tabella relazionata\tab  Campi relazionati
\par \pard\tx4000\tx6000\tx8000\plain\f1\fs16 \plain\f1\fs16\cf6 CUSTOMER10\plain\plain\f1\fs16\tab \plain\f1\fs16CATEGORY
\par \pard\tx4000\tx6000\tx8000\plain\f1\fs16 CATEGORY\tab \plain\f1\fs16CODE
\par 
\par 
\par \plain\f1\fs20\cf9\b Triggers: 
\par \pard\tx4000\tx6000\tx8000\plain\f1\fs18\b Nome Trigger\tab  Descrizione
\par \pard\tx4000\tx6000\tx8000\plain\f1\fs18\b Tabella Storicizzazione\tab  Campi Storicizzazione
\par \pard\tx4000\tx6000\tx8000\plain\f1\fs16 \plain\f1\fs16\cf6 CUSTOMER_BI\plain\plain\f1\fs16\tab \plain\f1\fs16Generic
\par \pard\tx4000\tx6000\tx8000\plain\f1\fs16 \tab \plain\f1\fs16
\par 
\par \plain\f1\fs18\b Descrizione: 
\par \plain\f1\fs16 Kept in C:\\Data\\\{year\}
\par \plain\f1\fs16 Second line
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
20000
Scribble20000
TABELLA/CLASSE_ADDRESS
ADDRESS;Addresses



Writing



FALSE
14
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Tabella/Classe ADDRESS (TAddress)
\par \plain\f1\fs24\b\i Addresses
\par 
\par \plain\f1\fs20\cf9\b Struttura Tabella/Classe:
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Nome campo\tab Nome attribuito\tab Tipo\tab Rif.\tab Dim.\tab Vis.\tab Dec.\tab Obbl.\tab Trad.\tab Descrizione breve
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6 STREET\plain\plain\f1\fs16\tab \plain\f1\fs16Street                        \tab \plain\f1\fs16Carattere   \tab  No \plain\f1\fs16\tab 40 \tab 40 \tab    \tab No\tab No\tab Street
\par 
\par \plain\f1\fs18\b Nota: \plain\f1\fs16  La classe è embedded
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
30000
Scribble30000
TABELLA/CLASSE_CATEGORY
CATEGORY;Categories



Writing



FALSE
20
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Tabella/Classe CATEGORY (TCategory)
\par \plain\f1\fs24\b\i Categories
\par 
\par \plain\f1\fs20\cf9\b Struttura Tabella/Classe:
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Nome campo\tab Nome attribuito\tab Tipo\tab Rif.\tab Dim.\tab Vis.\tab Dec.\tab Obbl.\tab Trad.\tab Descrizione breve
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6 CODE\plain\plain\f1\fs16\tab \plain\f1\fs16Code                          \tab \plain\f1\fs16Carattere   \tab  No \plain\f1\fs16\tab 1  \tab 1  \tab    \tab No\tab No\tab Code
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6 NAME\plain\plain\f1\fs16\tab \plain\f1\fs16Name                          \tab \plain\f1\fs16Carattere   \tab  No \plain\f1\fs16\tab 20 \tab 20 \tab    \tab No\tab No\tab Name
\par 
\par \plain\f1\fs18\b Nota: \plain\f1\fs16  La Classe è di sistema
\par 
\par \plain\f1\fs20\cf9\b Records della Tabella di sistema
\par \pard\tx680\tx4080\plain\f1\fs18\b CODE\tab NAME\tab 
\par \pard\tx680\tx4080\plain\f1\fs16 A\tab Alpha\tab 
\par \pard\tx680\tx4080\plain\f1\fs16 B\tab Beta\tab extra\tab 
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
99980001
Scribble99980001
VICUSTOMERS
VICUSTOMERS



Writing



FALSE
14
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Vista logica VICUSTOMERS
\par \plain\f1\fs24\b\i Customer codes\plain\f3\fs20\cf1 \{keepn\}
\par 
\par \plain\f1\fs18\b Vista logica Firebird: \par 
\par \plain\f1\fs16CREATE VIEW VICUSTOMERS AS
\par \plain\f1\fs16SELECT CODE FROM CUSTOMER
\par 
\par 
\par \plain\f4\fs16\cf9\cf2Ultima revisione: <time>
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
99990001
Scribble99990001
SPTOTALS
SPTOTALS



Writing



FALSE
15
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Stored Procedure SPTOTALS
\par \plain\f1\fs24\b\i Totals\plain\f3\fs20\cf1 \{keepn\}
\par 
\par \plain\f1\fs18\b Stored Procedure Firebird: \par 
\par \plain\f1\fs16CREATE PROCEDURE SPTOTALS AS
\par \plain\f1\fs16BEGIN
\par \plain\f1\fs16END
\par 
\par 
\par \plain\f4\fs16\cf9\cf2Ultima revisione: <time>
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
1
main=,,,,
0
0
10
1 Shop
2 Schema database=Scribble1000
2 Tabella/Classe
3 CUSTOMER - TCustomer - Customers {main} \ list=Scribble10000
2 Tabella/Classe embedded
3 ADDRESS - TAddress - Addresses=Scribble20000
2 Tabella di Sistema
3 CATEGORY - TCategory - Categories=Scribble30000
3 SPTOTALS - Totals=Scribble99990001
3 VICUSTOMERS - Customer codes=Scribble99980001
0

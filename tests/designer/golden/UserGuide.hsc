
0

0
0
[ApplicationName] guide






0
0




0
0
0
0
0




0
0
0
0


0










14
0
Scribble0
Without help
Without help



Writing



FALSE
11
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs16\cf1\{bmct TObject.gif\}\plain\f1\fs28\cf2\b\tab Without help
\par \plain\f1\fs24\b\i Menu: Anagrafiche\plain\f3\fs20\cf1 \{keepn\}
\par 
\par \plain\f1\fs20\cf9\b Elenco campi in mappa:
\par 
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
1000
Scribble1000
MENU
Guide {test};Struttura del menù pricipale



Writing



FALSE
19
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Guide \{test\} 
\par \plain\f1\fs24\b\i Elenco funzioni e procedure\plain\f3\fs20\cf1 \{keepn\}
\par 
\par \plain\f1\fs20\cf9\b Elenco voci di menù contenute in "Tabelle \{base\}":
\par  - \plain\f1\fs16\cf6\strike Categorie\plain\plain\f1\fs16\cf1 \{linkID=777\}
\par 
\par \plain\f1\fs20\cf9\b Elenco voci di menù contenute in "Extra":
\par 
\par \plain\f1\fs20\cf9\b Elenco voci di menù contenute in "Anagrafiche":
\par  - \plain\f1\fs16\cf6\strike Clienti\plain\plain\f1\fs16\cf1 \{linkID=10000\}
\par \plain\f1\fs16 - \tab \plain\f1\fs16Altro
\par    - \plain\f1\fs16\cf6\strike Clienti ancora\plain\plain\f1\fs16\cf1 \{linkID=10000\}
\par 
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
10000
Scribble10000
Customers
Customers



Writing



FALSE
39
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs16\cf1\{bmct TObject.gif\}\plain\f1\fs28\cf2\b\tab Customers
\par \plain\f1\fs24\b\i Menu: Anagrafiche\plain\f3\fs20\cf1 \{keepn\}
\par \plain\f1\fs16 Main customers
\par \plain\f1\fs16 Kept in C:\\Data\\\{x\}
\par 
\par \plain\f1\fs20\cf9\b Elenco campi in mappa:
\par 
\par 
\deflang1040\pard\plain\f1\fs24\b\i Name
\par \deflang1040\pard\plain\f1\fs18\b Name \{first\\last\}
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Può essere lungo al massimo 40 caratteri.
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 E' sempre obbligatorio.
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Il campo viene preimpostato con il valore "N\\A"
\par 
\par 
\par 
\deflang1040\pard\plain\f1\fs24\b\i Category
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 E' il riferimento ad un altro elemento: \plain\f1\fs16\cf6\strike  Vai \plain\plain\f1\fs16\cf1 \{linkID=30000\}
\par 
\par 
\par 
\deflang1040\pard\plain\f1\fs24\b\i Score
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Può essere lungo al massimo 10 caratteri.
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Potete inserire valori compresi tra 0 e 100
\par 
\par 
\par 
\par \plain\f1\fs20\cf9\b Elenco dettagli:
\par 
\par 
\deflang1040\pard\plain\f1\fs24\b\i Orders
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 E' il riferimento ad un altro elemento: \plain\f1\fs16\cf6\strike  Vai \plain\plain\f1\fs16\cf1 \{linkID=20000\}
\par 
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
10001
Scribble10001
CUSTOMER_NAME
NAME;Name {first\last}



Writing



FALSE
12
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Campo: Name \{first\\last\}
\par \plain\f1\fs24\b\i di tipo: Carattere\plain\f3\fs20\cf1 \{keepn\}
\par \plain\f1\fs20\cf9\b Appartiene a: \plain\f1\fs20\cf9\b\cf6\strike Customers\plain\plain\f1\fs20\cf9\b\cf1 \{linkID=10000\}
\par 
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Può essere lungo al massimo 40 caratteri.
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 E' sempre obbligatorio.
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Il campo viene preimpostato con il valore "N\\A"
\par 
\par 
\plain\f1\fs16\par  }
10002
Scribble10002
CUSTOMER_CATEGORY
CATEGORY;Category



Writing



FALSE
10
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Campo: Category
\par \plain\f1\fs24\b\i di tipo: Riferimento\plain\f3\fs20\cf1 \{keepn\}
\par \plain\f1\fs20\cf9\b Appartiene a: \plain\f1\fs20\cf9\b\cf6\strike Customers\plain\plain\f1\fs20\cf9\b\cf1 \{linkID=10000\}
\par 
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 E' il riferimento ad un altro elemento: \plain\f1\fs16\cf6\strike  Vai \plain\plain\f1\fs16\cf1 \{linkID=30000\}
\par 
\par 
\plain\f1\fs16\par  }
10005
Scribble10005
CUSTOMER_SCORE
SCORE;Score



Writing



FALSE
11
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Campo: Score
\par \plain\f1\fs24\b\i di tipo: Intero\plain\f3\fs20\cf1 \{keepn\}
\par \plain\f1\fs20\cf9\b Appartiene a: \plain\f1\fs20\cf9\b\cf6\strike Customers\plain\plain\f1\fs20\cf9\b\cf1 \{linkID=10000\}
\par 
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Può essere lungo al massimo 10 caratteri.
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Potete inserire valori compresi tra 0 e 100
\par 
\par 
\plain\f1\fs16\par  }
20000
Scribble20000
Sales orders
Sales orders



Writing



FALSE
22
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs16\cf1\{bmct TObject.gif\}\plain\f1\fs28\cf2\b\tab Sales orders
\par \plain\f1\fs24\b\i Sales orders\plain\f3\fs20\cf1 \{keepn\}
\par 
\par \plain\f1\fs20\cf9\b Elenco campi in mappa:
\par 
\par 
\deflang1040\pard\plain\f1\fs24\b\i Number
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Può essere lungo al massimo 10 caratteri.
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Il campo viene preimpostato con il valore "1"
\par 
\par 
\par 
\deflang1040\pard\plain\f1\fs24\b\i Customer
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 E' il proprietario di questo dettaglio: \plain\f1\fs16\cf6\strike  Vai \plain\plain\f1\fs16\cf1 \{linkID=10000\}
\par 
\par 
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
20001
Scribble20001
SALE_NUMBER
NUMBER;Number



Writing



FALSE
11
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Campo: Number
\par \plain\f1\fs24\b\i di tipo: Intero\plain\f3\fs20\cf1 \{keepn\}
\par \plain\f1\fs20\cf9\b Appartiene a: \plain\f1\fs20\cf9\b\cf6\strike Sales orders\plain\plain\f1\fs20\cf9\b\cf1 \{linkID=20000\}
\par 
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Può essere lungo al massimo 10 caratteri.
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Il campo viene preimpostato con il valore "1"
\par 
\par 
\plain\f1\fs16\par  }
20002
Scribble20002
SALE_CUSTOMER
CUSTOMER;Customer



Writing



FALSE
10
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Campo: Customer
\par \plain\f1\fs24\b\i di tipo: Riferimento\plain\f3\fs20\cf1 \{keepn\}
\par \plain\f1\fs20\cf9\b Appartiene a: \plain\f1\fs20\cf9\b\cf6\strike Sales orders\plain\plain\f1\fs20\cf9\b\cf1 \{linkID=20000\}
\par 
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 E' il proprietario di questo dettaglio: \plain\f1\fs16\cf6\strike  Vai \plain\plain\f1\fs16\cf1 \{linkID=10000\}
\par 
\par 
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
\par \plain\f1\fs24\b\i Categories\plain\f3\fs20\cf1 \{keepn\}
\par 
\par \plain\f1\fs20\cf9\b Struttura Tabella/Classe:
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Nome campo\tab Nome attribuito\tab Tipo\tab Rif.\tab Dim.\tab Vis.\tab Dec.\tab Obbl.\tab Trad.\tab Descrizione breve
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6\strike CODE\plain\plain\f1\fs16\cf1 \{linkID=30001\}\tab \plain\f1\fs16Code                          \tab \plain\f1\fs16Carattere   \tab  No \plain\f1\fs16\tab 2  \tab 2  \tab    \tab No\tab No\tab Code
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6\strike TITLE\plain\plain\f1\fs16\cf1 \{linkID=30002\}\tab \plain\f1\fs16Title                         \tab \plain\f1\fs16Carattere   \tab  No \plain\f1\fs16\tab 20 \tab 20 \tab    \tab No\tab No\tab Title
\par 
\par \plain\f1\fs18\b Nota: \plain\f1\fs16  La Classe è di sistema
\par 
\par \plain\f1\fs20\cf9\b Records della Tabella di sistema
\par \pard\tx680\tx4080\plain\f1\fs18\b CODE\tab TITLE\tab 
\par \pard\tx680\tx4080\plain\f1\fs16 A\tab Alpha\tab 
\par \pard\tx680\tx4080\plain\f1\fs16 B\tab Beta\tab 
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
30001
Scribble30001
CATEGORY_CODE
CODE;Code



Writing



FALSE
10
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Campo: Code
\par \plain\f1\fs24\b\i di tipo: Carattere\plain\f3\fs20\cf1 \{keepn\}
\par \plain\f1\fs20\cf9\b Appartiene a: \plain\f1\fs20\cf9\b\cf6\strike Categories\plain\plain\f1\fs20\cf9\b\cf1 \{linkID=30000\}
\par 
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Può essere lungo al massimo 2 caratteri.
\par 
\par 
\plain\f1\fs16\par  }
30002
Scribble30002
CATEGORY_TITLE
TITLE;Title



Writing



FALSE
10
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Campo: Title
\par \plain\f1\fs24\b\i di tipo: Carattere\plain\f3\fs20\cf1 \{keepn\}
\par \plain\f1\fs20\cf9\b Appartiene a: \plain\f1\fs20\cf9\b\cf6\strike Categories\plain\plain\f1\fs20\cf9\b\cf1 \{linkID=30000\}
\par 
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 Può essere lungo al massimo 20 caratteri.
\par 
\par 
\plain\f1\fs16\par  }
50000
Scribble50000
TABELLA/CLASSE_ARCHIVE
ARCHIVE;Archive



Writing



FALSE
13
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Tabella/Classe ARCHIVE (TArchive)
\par \plain\f1\fs24\b\i Archive\plain\f3\fs20\cf1 \{keepn\}
\par 
\par \plain\f1\fs20\cf9\b Struttura Tabella/Classe:
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Nome campo\tab Nome attribuito\tab Tipo\tab Rif.\tab Dim.\tab Vis.\tab Dec.\tab Obbl.\tab Trad.\tab Descrizione breve
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs16 \plain\f1\fs16\cf6\strike LABEL\plain\plain\f1\fs16\cf1 \{linkID=50001\}\tab \plain\f1\fs16Label                         \tab \plain\f1\fs16Carattere   \tab  No \plain\f1\fs16\tab 12 \tab 12 \tab    \tab No\tab No\tab Label
\par 
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
50001
Scribble50001
ARCHIVE_LABEL
LABEL;Label



Writing



FALSE
18
{\rtf1\ansi\deff0\deftab720{\fonttbl{\f0\fswiss MS Sans Serif;}{\f1\fswiss\fcharset2 Arial;}{\f2\fswiss\fcharset1 Arial;}{\f3\fswiss\fprq2 System;}{\F4\froman Times New Roman;}{\f5\froman\fcharset2 Symbol;}{\f6\fswiss\fcharset1 MS Sans Serif;}{\f7\fswiss\fcharset0 Arial;}}
{\colortbl\red0\green0\blue0;\red128\green0\blue0;\red0\green0\blue255;\red128\green128\blue0;\red128\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red0\green0\blue128;\red192\green192\blue192;\red255\green0\blue0;\red0\green255\blue0;\red128\green128\blue128;\red255\green0\blue255;\red0\green255\blue255;\red255\green255\blue0;\red255\green255\blue255;}
\deflang1040\pard\plain\f1\fs28\cf2\b Campo LABEL (Label)
\par \plain\f1\fs24\b\i Label\plain\f3\fs20\cf1 \{keepn\}
\par 
\par \plain\f1\fs16 Appartiene alla tabella: \plain\f1\fs16\cf6\strike ARCHIVE\plain\plain\f1\fs16\cf1 \{linkID=50000\}\tab \plain\f1\fs16Archive
\par 
\par \plain\f1\fs20\cf9\b Definizione campo:
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Nome campo: \plain\f1\fs16 LABEL
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Nome proprietà: \plain\f1\fs16 Label
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Descrizione: \plain\f1\fs16 Label
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Descrizione in mappa: \plain\f1\fs16 Label
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Descrizione per colonne: \plain\f1\fs16 Label
\par \pard\tx3000\tx6000\tx8000\tx9000\tx10000\tx11000\tx12000\tx13000\tx14000\plain\f1\fs18\b Lunghezza: \plain\f1\fs16 12
\par 
\par 
\par \plain\f4\fs16\cf9\cf9 \plain\f1\fs16
\plain\f1\fs16\par  }
0
0
0
10
1 Guide {test}
2  Elenco voci di menù contenute in "Guide {test}":=Scribble1000
2 Tabelle {base}
3 Categorie=Scribble777
2 Extra
2 Anagrafiche
3 Clienti=Scribble10000
3 Altro
3 Altro
4 Clienti ancora=Scribble10000
0

[ApplicationName].hlp
8
...
0
1
[ApplicationName] - Data Model



FALSE
0x409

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

0
1
main=,,,,
0
0
0
0

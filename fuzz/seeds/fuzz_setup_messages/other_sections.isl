[Setup]
ButtonOK=no
[Messages]
ButtonOK=OK
NoSuchMessage=x
ButtonNo
[messages]

[Setup]
Bits=32
AppName=Icons
AppVerName=Icons 1.0
DefaultDirName={pf}\Icons
Uninstallable=0
MinVersion=4.1,4
OnlyBelowVersion=5,5.01
BackColor=clNavy
WizardImageBackColor=$00FF80
CompressLevel=9
DiskSpanning=1
DiskSize=262144
DiskClusterSize=4096
ReserveBytes=100
Password=secret
AppCopyright=(c) me
DefaultGroupName=
UninstallIconName="Remove"
LicenseFile=a.txt
InfoBeforeFile=B.TXT
OutputBaseFilename=inst
OutputDir=out
ExtraDiskSpaceRequired=$100
; note
WindowVisible=1
BackSolid=0

; The Windows installer, staff-register-<version>-setup.exe, made by makensis (Debian's nsis)
; from the files CPack stages for the zip (cmake/windows_installer.cmake), with
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSTAGE=<the staged folder> -DOUTFILE=<setup.exe>
;
; Run by a clerk, it installs for that clerk alone and needs no administrator: the programs in
; the clerk's own programs folder (%LOCALAPPDATA%\Programs\staff-register), the register's folder
; in the clerk's Documents (文档\职工登记表), the shortcuts in the clerk's Start menu and on the
; desktop, the uninstaller in the clerk's list of programs. Run elevated (an administrator, or
; a deployment tool as SYSTEM), it installs for every user of the machine: the programs in
; Program Files, the shortcuts in every user's Start menu and on the public desktop, and one
; register for them all in the public Documents (公用文档\职工登记表), which every user may
; write and whose path is the same for everyone, as the shortcuts need it; /CurrentUser keeps
; an elevated install to the user who runs it. /S installs without a question, /D=folder
; names the programs' folder.
;
; The uninstaller removes the programs, the shortcuts and the entry in the list of programs,
; each by its name, and never the register's folder or anything in it.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "职工登记表"
; The programs' folder has a name that every code page spells, so that whatever reads a
; shortcut's target in the system's code page finds it; the clerk sees only the shortcuts.
!define FOLDER "staff-register"
!define PUBLISHER "Staff register maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\staff-register"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
; The shortcuts, in the Start-menu folder and on the desktop.
!define LINK_REGISTER "职工登记表.lnk"
!define LINK_EXPORT "导出到电子表格.lnk"
!define LINK_FOLDER "打开登记表文件夹.lnk"
!define LINK_GUIDE "使用说明.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT"

Var Register  ; the register's folder: where tarvik.txt is kept, the shortcuts' working folder

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_TITLE "${PRODUCT} 已安装"
!define MUI_FINISHPAGE_TEXT "请从开始菜单或桌面上的“职工登记表”启动程序。记录保存在登记表的文件夹里：$\r$\n$\r$\n$Register$\r$\n$\r$\n开始菜单的“导出到电子表格”把记录导出为这个文件夹里的 职工.xlsx 并打开它。"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; An elevated installer serves every user; one that is not, or is told /CurrentUser, the user
; who runs it. /D= has set the programs' folder already when it was given.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CurrentUser" $1
  ${If} ${Errors}
    UserInfo::GetAccountType
    Pop $1
  ${Else}
    StrCpy $1 "User"
  ${EndIf}
  ${If} $1 == "Admin"
    SetShellVarContext all
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES64\${FOLDER}"
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == ""
      GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}  ; the user's programs
      ${If} $INSTDIR == ""
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
      ${EndIf}
      StrCpy $INSTDIR "$INSTDIR\${FOLDER}"
    ${EndIf}
  ${EndIf}
  StrCpy $Register "$DOCUMENTS\${PRODUCT}"
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${STAGE}\staff_v3.exe"
  File "${STAGE}\staff_v2.exe"
  File "${STAGE}\staff_v1.exe"
  File "${STAGE}\staff_export.exe"
  File "${STAGE}\staff_workbook.exe"
  File "${STAGE}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The register's folder is made when it is missing and otherwise left as it is: a clerk
  ; installing again, or a newer version, finds the records where they were.
  CreateDirectory "$Register"
  CreateDirectory "${MENU_FOLDER}"
  ; A shortcut's working folder is the output folder when it is made.
  SetOutPath "$Register"
  CreateShortcut "${MENU_FOLDER}\${LINK_REGISTER}" "$INSTDIR\staff_v3.exe" "" "" "" SW_SHOWNORMAL "" "录入、浏览、查询、删除和修改职工记录"
  CreateShortcut "$DESKTOP\${LINK_REGISTER}" "$INSTDIR\staff_v3.exe" "" "" "" SW_SHOWNORMAL "" "录入、浏览、查询、删除和修改职工记录"
  CreateShortcut "${MENU_FOLDER}\${LINK_EXPORT}" "$INSTDIR\staff_workbook.exe" "" "" "" SW_SHOWNORMAL "" "把登记表导出为 职工.xlsx 并用电子表格打开"
  CreateShortcut "${MENU_FOLDER}\${LINK_FOLDER}" "$Register" "" "" "" SW_SHOWNORMAL "" "tarvik.txt 和 职工.xlsx 所在的文件夹"
  SetOutPath "$INSTDIR"
  CreateShortcut "${MENU_FOLDER}\${LINK_GUIDE}" "$INSTDIR\README.txt" "" "" "" SW_SHOWNORMAL "" "职工登记表使用说明"

  ; The entry in the list of programs, for this user or for the machine as the shortcuts are.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\staff_v3.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The uninstaller serves the machine when the machine's list of programs names its folder,
; and then needs an administrator as the install did.
Function un.onInit
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "${PRODUCT} 是为这台电脑的所有用户安装的，卸载需要管理员权限：请右键单击卸载程序，选择“以管理员身份运行”。" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; Everything by its name: the programs' folder may be one the clerk chose, and nothing else in
; it is ours to take. The register's folder is not touched at all.
Section Uninstall
  Delete "${MENU_FOLDER}\${LINK_REGISTER}"
  Delete "${MENU_FOLDER}\${LINK_EXPORT}"
  Delete "${MENU_FOLDER}\${LINK_FOLDER}"
  Delete "${MENU_FOLDER}\${LINK_GUIDE}"
  RMDir "${MENU_FOLDER}"
  Delete "$DESKTOP\${LINK_REGISTER}"
  Delete "$INSTDIR\staff_v3.exe"
  Delete "$INSTDIR\staff_v2.exe"
  Delete "$INSTDIR\staff_v1.exe"
  Delete "$INSTDIR\staff_export.exe"
  Delete "$INSTDIR\staff_workbook.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

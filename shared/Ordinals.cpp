// TARNCORE's exports by ordinal, for DosQueryProcAddr: the numbers the file
// manager and the editor import them by.
#include "os2/doscalls.h"

// Pairs each export number with the name of the function it stands for, so a lookup by number can
// be turned into one by name: 3 leads to GetCountryInfo and 38 to StripPath. Importers hold only
// the number, so an entry must keep its number for as long as they exist, and a changed one would
// send them to another function. The numbers rise but are not dense, as 14 and 15 have no entry,
// so an index into the table is not an ordinal. The names are plain strings that the compiler
// doesn't check against the functions. The pair of 0 and nullptr marks the end.
extern "C" const OS2ORDINAL Os2Ordinals[] = {
    {1, "SetDLLGlobalVars"},   {2, "CreateCloseBtn"},      {3, "GetCountryInfo"},     {4, "CommaFormat"},
    {5, "CenterWindow"},       {6, "CenterDialog"},        {7, "RemoveMenuItems"},    {8, "KybdDialogs"},
    {9, "ResetModKeys"},       {10, "SetModKeys"},         {11, "MsgBox"},            {12, "UpdateDirData"},
    {13, "AddAbout"},          {16, "StartBrowser"},       {17, "AppSetFocus"},       {18, "TWHookInput"},
    {19, "CreateBubbleWindow"}, {20, "HelpDlgDllHelp"},    {21, "AboutDlgProc"},      {22, "FileInfoDlg"},
    {23, "UpdateFileInfo"},    {24, "GetFileRecord"},
    {25, "GetSelectedRecords"}, {26, "EAViewerDlgProc"},   {27, "UpdateEAViewer"},
    {28, "GetFileEA"},         {29, "GetEASize"},         {30, "EASupportTest"},
    {31, "SetFgndBkgdColor"},  {32, "SearchTree"},         {33, "GetBranchSum"},      {34, "CountDirs"},
    {35, "CountSubDirs"},      {36, "CountAllFiles"},      {37, "IsFileAscii"},       {38, "StripPath"},
    {39, "StripName"},         {40, "UpdateThreadDisplay"}, {41, "GetRecord"},        {42, "PrnCreatePrinterList"}, {43, "PrnDestroyPrinterList"},
    {44, "PrnOpenInfoDC"},     {45, "PrnQueryJobProperties"}, {46, "PrnQueryPrinterName"}, {47, "PrintDlgProc"},      {48, "DisplayHelpPanel"},
    {49, "EAReadASCII2"},      {50, "EAReadASCII"},        {51, "EARead"},            {52, "EAReadMV"},
    {53, "EAWrite"},           {54, "EAWriteASCII"},       {55, "CopyEAs"},           {56, "PostErrorMsg"},
    {57, "PostWarnMsg"},       {58, "PostInfoMsg"},        {59, "LogOpsMsg"},         {60, "SetMsgToTop"},
    {61, "SetOpToTop"},        {62, "SetOpToHide"},        {63, "ResetInfoWindow"},   {64, "DeleteAllFileEAS"},
    {65, "GetCodePageValue"},  {66, "SetCodePageEA"},      {67, "DoFilter"},          {68, "GetOS2Error"},
    {69, "GetPMError"},        {70, "PostMessage"},        {0, nullptr},
};

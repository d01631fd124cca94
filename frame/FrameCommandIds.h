#pragma once
// Command ids of the main window's menus and buttons.

constexpr unsigned kIdHome = 33941;
constexpr unsigned kIdAccount = 33080;
constexpr unsigned kIdMoreSettings = 34361;
constexpr unsigned kIdFileMenu = 34322;
constexpr unsigned kIdAbout = 32819;
constexpr unsigned kIdDefaultReader = 32861;
constexpr unsigned kIdFeedback = 32817;
constexpr unsigned kIdSupport = 32818;
// The user guide has its own id: the "Tool" category tab keeps 33044.
constexpr unsigned kIdUserGuide = 33090;
constexpr unsigned kIdHelp = 33079;
constexpr unsigned kIdSaveToCloud = 33026;
constexpr unsigned kIdProperties = 32816;
constexpr unsigned kIdPrint = 57607;
constexpr unsigned kIdTabPrint = 32961;
constexpr unsigned kIdTabPrintAll = 32960;
constexpr unsigned kIdCloseThisTab = 32955;
// Keyboard-only commands of the accelerator table: the active tab closes through its own close
// road (save prompt), the tabs switch in order, the window closes as from its close button.
constexpr unsigned kIdCloseActiveTab = 33116;
constexpr unsigned kIdNextTab = 33117;
constexpr unsigned kIdPreviousTab = 33118;
constexpr unsigned kIdCloseWindow = 33119;
constexpr unsigned kIdNewBlank = 32948;
constexpr unsigned kIdCombinePdfs = 32953;
constexpr unsigned kIdCreateFromImages = 32954;
constexpr unsigned kIdNavPanel = 33099;

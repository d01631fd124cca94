#pragma once

#include "resources/ResourceIds.h"
// Command ids of the main window's menus and buttons.

constexpr unsigned kIdHome = ID_HOME;
constexpr unsigned kIdAccount = ID_ACCOUNT;
constexpr unsigned kIdMoreSettings = ID_MORE_SETTINGS;
constexpr unsigned kIdFileMenu = ID_FILE_MENU;
constexpr unsigned kIdAbout = ID_ABOUT;
constexpr unsigned kIdDefaultReader = ID_SET_DEFAULT_READER;
constexpr unsigned kIdFeedback = ID_FEEDBACK;
constexpr unsigned kIdSupport = ID_SUPPORT;
// The user guide has its own id: the "Tool" category tab keeps 33044.
constexpr unsigned kIdUserGuide = ID_USER_GUIDE;
constexpr unsigned kIdHelp = ID_HELP_PAGE;
constexpr unsigned kIdSaveToCloud = ID_SAVE_TO_CLOUD;
constexpr unsigned kIdProperties = ID_FILE_PROPERTIES;
constexpr unsigned kIdPrint = ID_FILE_PRINT;
constexpr unsigned kIdTabPrint = ID_TAB_PRINT;
constexpr unsigned kIdTabPrintAll = ID_TAB_PRINT_ALL;
constexpr unsigned kIdCloseThisTab = ID_CLOSE_THIS_TAB;
// Keyboard-only commands of the accelerator table: the active tab closes through its own close
// road (save prompt), the tabs switch in order, the window closes as from its close button.
constexpr unsigned kIdCloseActiveTab = ID_CLOSE_ACTIVE_TAB;
constexpr unsigned kIdNextTab = ID_NEXT_TAB;
constexpr unsigned kIdPreviousTab = ID_PREVIOUS_TAB;
constexpr unsigned kIdCloseWindow = ID_CLOSE_WINDOW;
constexpr unsigned kIdNewBlank = ID_NEW_BLANK;
constexpr unsigned kIdCombinePdfs = ID_COMBINE_PDFS;
constexpr unsigned kIdCreateFromImages = ID_CREATE_FROM_IMAGES;
constexpr unsigned kIdNavPanel = ID_NAV_PANEL;
// The commands the "+" beside the tabs offers (the converters from office files are left out).
constexpr unsigned kNewTabMenuCommands[] = {ID_NEW_BLANK, ID_NEW_FROM_FILE, ID_COMBINE_PDFS, ID_CREATE_FROM_IMAGES};

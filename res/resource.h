#pragma once
// Every numeric id of the language libraries: strings, menus, tool bars, dialog templates and
// their controls, bitmaps, cursors and commands. Each id is named once; names group by kind:
// IDS_ string, IDR_ menu/tool bar/frame, IDD_ dialog template, IDC_ dialog control,
// IDB_ bitmap, IDCUR_ cursor, ID_ command. Ids of different kinds live in separate tables of a
// library, so a bitmap and a cursor may share a number.
#include "sim/ViewTimers.h"

// ============================================================================================
// Frame, menus and tool bars
// ============================================================================================
constexpr int IDR_MAINFRAME = 128;         // frame title string, menu without a project, start bar
constexpr int IDR_PROJECTTYPE = 129;       // document template string and project menu
constexpr int IDR_CONTEXT_EMPTY = 183;     // context menu on empty page space
constexpr int IDR_CONTEXT_SELECTION = 185; // context menu on a hit element
constexpr int IDR_TOOLBAR_MAIN = 131;      // m_wndToolBar
constexpr int IDR_TOOLBAR_SECOND = 634;    // m_wndToolBar2
constexpr int IDR_TOOLBAR_DIAGRAM = 133;   // m_wndDiagramBar
constexpr int IDR_PALETTE_IO = 135;        // m_wndIoPalette
constexpr int IDR_PALETTE_LOGIC = 137;     // m_wndLogicPalette
constexpr int IDR_PALETTE_FUNCTION = 139;  // m_wndFunctionPalette
constexpr int IDR_PREVIEW_BAR = 103;       // print preview bar

// ============================================================================================
// Strings
// ============================================================================================
// ---- Status bar indicators and pane texts --------------------------------------------------
constexpr int ID_INDICATOR_FILE = 59143;       // pane 0
constexpr int ID_INDICATOR_VERSION = 59146;    // panes 1 and 6; width of pane 1
constexpr int ID_INDICATOR_MODE = 59144;       // pane 2; label of the mode pane
constexpr int ID_INDICATOR_CONNECTION = 59141; // pane 3
constexpr int ID_INDICATOR_MODEL = 59145;      // pane 4; label of the model pane
constexpr int ID_INDICATOR_PAGE = 59147;       // pane 5; label of the page pane
constexpr int IDS_FIRMWARE_VERSION = 62194;    // label of pane 1
constexpr int IDS_MODE_RUNNING = 62193;        // simulating / online
constexpr int IDS_MODE_STOPPED = 62114;        // stopped / offline
constexpr int IDS_CONNECTED = 62238;
constexpr int IDS_NOT_CONNECTED = 62239;

// ---- Application, document and editor messages ---------------------------------------------
constexpr int IDS_CANNOT_OPEN_FILE = 62104;      // data file, library, font or help missing
constexpr int IDS_BAD_FILE = 62243;              // not a KFB file; b2g.dat too short
constexpr int IDS_FILE_ERROR_CAPTION = 62244;    // caption of the open error and of Find
constexpr int IDS_CONFIRM_LANGUAGE = 62242;
constexpr int IDS_SAVE_CHANGES = 62148;
constexpr int IDS_STOP_SIMULATION = 62154;
constexpr int IDS_LEAVE_ONLINE = 62155;
constexpr int IDS_NO_PRINTER_DC = 62105;
constexpr int IDS_NO_DEFAULT_PRINTER = 62245;
constexpr int IDS_PREVIEW_FAILED = 61705;
constexpr int IDS_LAYOUT_COLUMN_FULL = 62246;
constexpr int IDS_PASTE_REFUSED = 61564;
// A paste refused, of our own: the fragment holds a counter in a high-speed mode and the model has
// no high-speed inputs.
constexpr int IDS_PASTE_NO_HIGH_SPEED = 62610;
// The same, where the model has high-speed inputs but the project's counters already use both.
constexpr int IDS_PASTE_HIGH_SPEED_USED = 62611;
constexpr int IDS_DIAGRAM_CHECK_FAILED = 62133;
constexpr int IDS_TIMER_ONE_FREE = 62237;
constexpr int IDS_TIMER_NONE_FREE = 62158;
constexpr int IDS_HS_VALUE_RANGE = 62118;
constexpr int IDS_LINK_RANGE = 62127;
constexpr int IDS_PAGES_IN_USE = 62129;
constexpr int IDS_RTC_BAD_DATE = 62131;
constexpr int IDS_RTC_BAD_TIME = 62132;
constexpr int IDS_FIND_NOT_FOUND = 62134;
constexpr int IDS_PWM_INVALID = 62231;
// Refusals of the PWM and link dialogs of our own, one per cause (62231 and 62127 keep theirs).
constexpr int IDS_PWM_PERIOD_RANGE = 62600;
constexpr int IDS_PWM_PULSE_RANGE = 62601;
constexpr int IDS_LINK_FIRST_RANGE = 62602;
constexpr int IDS_LINK_COUNT_RANGE = 62603;
constexpr int IDS_LINK_ADDRESS_RANGE = 62604;
constexpr int IDS_HMI_UNSAVED = 62240;
constexpr int IDS_COMMENTS_UNSAVED = 62241;
constexpr int IDS_PANEL_LAYOUT = 62116;
constexpr int IDS_PANEL_NEEDS_CONNECTION = 62117;
// Data-exchange prompts of our own (validated edits): "%1" is the field's range.
constexpr int IDS_NOT_A_NUMBER = 62300;
constexpr int IDS_OUT_OF_RANGE = 62301;
// A refused value named by its field: %1 the field's label, %2 why it is refused.
constexpr int IDS_FIELD_REFUSED = 62303;
// A decimal point typed into a field that holds whole numbers.
constexpr int IDS_WHOLE_NUMBER = 62304;
// More decimals typed than a field holds: %1 the places it has.
constexpr int IDS_TOO_MANY_DECIMALS = 62305;
// Junction pairs of our own: the "1nn" and "1nnn" names hold 498 pairs at a time.
constexpr int IDS_JUNCTION_LIMIT = 62320;
// A print job of our own that has no page: no printout chosen, or only empty ones.
constexpr int IDS_NOTHING_TO_PRINT = 62330;
// Project files refused on opening and saves that failed, of our own: "%1" is the detail (a
// path, a name or a value) and "%2" the byte offset or the reason.
constexpr int IDS_SAVE_FAILED = 62460;          // %1 path, %2 reason
constexpr int IDS_LANGUAGE_NOT_STORED = 62461;
constexpr int IDS_LOAD_TRUNCATED = 62462;       // %2 offset
constexpr int IDS_LOAD_BAD_STRING = 62463;      // %2 offset
constexpr int IDS_LOAD_COUNT_TOO_LARGE = 62464; // %1 count, %2 offset
constexpr int IDS_LOAD_BAD_PAGE_COUNT = 62465;  // %1 page count
constexpr int IDS_LOAD_BAD_MODEL = 62466;       // %1 model index
constexpr int IDS_LOAD_UNKNOWN_TYPE = 62467;    // %1 type code, %2 offset
constexpr int IDS_LOAD_BAD_INPUT_COUNT = 62468; // %1 input count, %2 offset
constexpr int IDS_LOAD_BAD_OPERAND = 62469;     // %1 block name
constexpr int IDS_LOAD_BAD_NUMBER = 62470;      // %1 number
constexpr int IDS_LOAD_TRAILING_DATA = 62471;   // %2 offset
constexpr int IDS_LOAD_FEEDBACK_LOOP = 62472;   // %1 block name
constexpr int IDS_LOAD_NUMBER_TWICE = 62473;    // %1 number, %2 offset
constexpr int IDS_TEXT_NOT_IN_CODE_PAGE = 62474; // %1 the characters refused
// Saves into a folder that allows no new file, and the program's own help window.
constexpr int IDS_SAVE_FOLDER_CLOSED = 62480;        // %1 the system's reason
constexpr int IDS_SAVE_FILE_WRITE_PROTECTED = 62481; // %1 the system's reason
constexpr int IDS_SAVE_IN_PLACE_RESTORED = 62482;    // %1 the system's reason
constexpr int IDS_SAVE_IN_PLACE_DAMAGED = 62483;     // %1 the system's reason
constexpr int IDS_HELP_CAPTION = 62484;
// Further refusals of damaged project files.
constexpr int IDS_LOAD_OUT_OF_RANGE = 62490;    // %1 value, %2 offset
constexpr int IDS_LOAD_NAME_TWICE = 62491;      // %1 block name, %2 offset
constexpr int IDS_LOAD_BAD_MODE = 62497;        // %1 mode, %2 offset
// Block property dialogs of our own: the two entries of the HMI dialog's screen combo.
constexpr int IDS_HMI_OPTION_SHOWN = 62500;
constexpr int IDS_HMI_OPTION_OFF = 62501;
// Placement of our own: a new block is never dropped exactly over another.
constexpr int IDS_PLACE_ON_BLOCK = 62530;
// Why the editor refuses a wire.
constexpr int IDS_WIRE_SAME_KIND = 62570;
constexpr int IDS_WIRE_OWN_OUTPUT = 62571;
constexpr int IDS_WIRE_INPUT_TAKEN = 62572;
constexpr int IDS_WIRE_LOOP = 62573;
constexpr int IDS_WIRE_VALUE = 62574;
constexpr int IDS_WIRE_HIGH_SPEED = 62575;
constexpr int IDS_WIRE_REFUSED = 62576;
// Which block keeps the diagram from running, and why.
constexpr int IDS_CHECK_DRIVES_NOTHING = 62577; // %1 block name
constexpr int IDS_CHECK_NO_INPUT = 62578;       // %1 block name
constexpr int IDS_CHECK_INPUT_OPEN = 62579;     // %1 block name, %2 input number

// ---- Device communication -------------------------------------------------------------------
constexpr int IDS_PORT_OPEN_FAILED = 62206;     // %1 port and device, %2 the system's reason
constexpr int IDS_PORT_ALREADY_OPEN = 62207;    // %1 the port the link is open on, %2 the project holding it
constexpr int IDS_CONTROLLER_NOT_FOUND = 62126;
constexpr int IDS_ADOPT_STATION = 62157;        // %1 the ID that answered, %2 the project's
constexpr int IDS_ONLINE_READ_FIRST = 62147;
constexpr int IDS_ONLINE_REFUSED = 62149;
constexpr int IDS_PASSWORD_WRONG = 62150;
constexpr int IDS_WRITE_REFUSED_RUNNING = 62151;
constexpr int IDS_WRITE_REFUSED_MODEL = 62152;
constexpr int IDS_CONFIRM_WRITE = 62153;
constexpr int IDS_WRITE_SETTINGS_FIRST = 62156;
constexpr int IDS_CTRL_ERROR_1 = 62159; // controller error texts for codes "1".."8"
constexpr int IDS_CTRL_ERROR_2 = 62160;
constexpr int IDS_CTRL_ERROR_3 = 62161;
constexpr int IDS_CTRL_ERROR_4 = 62162;
constexpr int IDS_CTRL_ERROR_5 = 62163;
constexpr int IDS_CTRL_ERROR_6 = 62164;
constexpr int IDS_CTRL_ERROR_7 = 62165;
constexpr int IDS_CTRL_ERROR_8 = 62166;
constexpr int IDS_CTRL_ERROR_UNUSED = 62167; // never loaded
constexpr int IDS_CTRL_ERROR_9 = 62168;      // also code "A"
constexpr int IDS_UPLOAD_BLOCKS = 62173;
constexpr int IDS_UPLOAD_Q = 62174;
constexpr int IDS_UPLOAD_Y = 62175;
constexpr int IDS_UPLOAD_M = 62176;
constexpr int IDS_UPLOAD_N = 62177;
constexpr int IDS_UPLOAD_H = 62178;
constexpr int IDS_UPLOAD_L = 62179;
constexpr int IDS_UPLOAD_P = 62180;
constexpr int IDS_UPLOAD_S = 62181;
constexpr int IDS_UPLOAD_GLYPHS = 62182;
constexpr int IDS_DOWNLOAD_GLYPHS = 62183;
constexpr int IDS_DOWNLOAD_Q = 62184;
constexpr int IDS_DOWNLOAD_Y = 62185;
constexpr int IDS_DOWNLOAD_M = 62186;
constexpr int IDS_DOWNLOAD_N = 62187;
constexpr int IDS_DOWNLOAD_H = 62188;
constexpr int IDS_DOWNLOAD_L = 62189;
constexpr int IDS_DOWNLOAD_P = 62190;
constexpr int IDS_DOWNLOAD_S = 62191;
constexpr int IDS_DOWNLOAD_BLOCKS = 62192;

// ---- Block kind names -----------------------------------------------------------------------
constexpr int IDS_KIND_INPUT = 61561;
constexpr int IDS_KIND_AINPUT = 61562;
constexpr int IDS_KIND_HSINPUT = 62144;
constexpr int IDS_KIND_OUTPUT = 61563;
constexpr int IDS_KIND_X = 61514;
constexpr int IDS_KIND_Y = 61515;
constexpr int IDS_KIND_MARKER = 61525;
constexpr int IDS_KIND_NMARKER = 61571;
constexpr int IDS_KIND_HMI = 61516;
constexpr int IDS_KIND_PWM = 61517;
constexpr int IDS_KIND_SHIFT = 62169;
constexpr int IDS_KIND_LINK = 62139;
constexpr int IDS_KIND_HIGH = 62145; // also caption of the High comment dialog
constexpr int IDS_KIND_LOW = 62146;  // also caption of the Low comment dialog
constexpr int IDS_CONSTANT_WORD = 62232;
constexpr int IDS_KIND_PULSE = 61527;
constexpr int IDS_KIND_RS = 62143;
constexpr int IDS_KIND_TIMER = 61557;
constexpr int IDS_KIND_COUNTER = 61558;
constexpr int IDS_KIND_RTC = 61560;
constexpr int IDS_KIND_COMPARATOR = 61559;
constexpr int IDS_KIND_AND = 61518;
constexpr int IDS_KIND_AND_EDGE = 61520;
constexpr int IDS_KIND_NAND = 61519;
constexpr int IDS_KIND_NAND_EDGE = 61521;
constexpr int IDS_KIND_OR = 61522;
constexpr int IDS_KIND_NOR = 61523;
constexpr int IDS_KIND_XOR = 61526;
constexpr int IDS_KIND_NOT = 61524;
constexpr int IDS_HMI_WORD = 61495;

// ---- Modes, units and weekdays --------------------------------------------------------------
constexpr int IDS_TIMER_MODE_0 = 61566;
constexpr int IDS_TIMER_MODE_1 = 61447;
constexpr int IDS_TIMER_MODE_2 = 61448;
constexpr int IDS_TIMER_MODE_3 = 61449;
constexpr int IDS_TIMER_MODE_4 = 61450;
constexpr int IDS_TIMER_MODE_5 = 61451;
constexpr int IDS_TIMER_MODE_6 = 61452;
constexpr int IDS_COUNTER_MODE_0 = 61453;
constexpr int IDS_COUNTER_MODE_1 = 61454;
constexpr int IDS_COUNTER_MODE_2 = 61455;
constexpr int IDS_COUNTER_MODE_3 = 61456;
constexpr int IDS_COUNTER_MODE_4 = 62100;
constexpr int IDS_COUNTER_MODE_5 = 62101;
constexpr int IDS_COUNTER_MODE_6 = 61553;
constexpr int IDS_COUNTER_MODE_7 = 61552;
constexpr int IDS_RTC_MODE_0 = 61999;
constexpr int IDS_RTC_MODE_1 = 61458;
constexpr int IDS_RTC_MODE_2 = 62001;
constexpr int IDS_COMPARE_MODE_0 = 61459;
constexpr int IDS_COMPARE_MODE_1 = 61460;
constexpr int IDS_COMPARE_MODE_2 = 61461;
constexpr int IDS_COMPARE_MODE_3 = 61462;
constexpr int IDS_COMPARE_MODE_4 = 61463;
constexpr int IDS_HMI_SHOWN = 61533;
constexpr int IDS_HMI_OFF = 61534;
constexpr int IDS_LINK_FROM_STATION = 61550;
constexpr int IDS_LINK_MANUAL = 61551;
constexpr int IDS_LINK_KIND_I = 61540;
constexpr int IDS_LINK_KIND_X = 61541;
constexpr int IDS_LINK_KIND_Q = 61542;
constexpr int IDS_LINK_KIND_Y = 61543;
constexpr int IDS_LINK_KIND_M = 61544;
constexpr int IDS_LINK_KIND_N = 62302; // our own id: the kind list has none for N
constexpr int IDS_UNIT_SECONDS = 61471; // time bases 0..2
constexpr int IDS_UNIT_MINUTES = 61479; // time base 3
constexpr int IDS_WEEKDAY_0 = 61483;    // Sunday; 61483..61489 run Sunday..Saturday
constexpr int IDS_WEEKDAY_1 = 61484;
constexpr int IDS_WEEKDAY_2 = 61485;
constexpr int IDS_WEEKDAY_3 = 61486;
constexpr int IDS_WEEKDAY_4 = 61487;
constexpr int IDS_WEEKDAY_5 = 61488;
constexpr int IDS_WEEKDAY_6 = 61489;
constexpr int IDS_RTC_WEEKLY_ON = 61570;  // also the block list weekday range
constexpr int IDS_RTC_WEEKLY_OFF = 62208;
constexpr int IDS_RTC_DATED_ON = 62205;   // also the block list years
constexpr int IDS_RTC_DATED_OFF = 62236;

// ---- Block list detail labels and comment table -------------------------------------------
constexpr int IDS_LIST_MODE = 61480;
constexpr int IDS_LIST_VALUE = 61467;
constexpr int IDS_LIST_TIME_BASE = 61468;
constexpr int IDS_LIST_TIME_1 = 61469;
constexpr int IDS_LIST_TIME_2 = 61470;
constexpr int IDS_LIST_COMMENT = 61482;
constexpr int IDS_LIST_AFTER_REF = 61490;
constexpr int IDS_LIST_FIXED_TIME = 62136;
constexpr int IDS_LIST_UPPER = 62137;
constexpr int IDS_LIST_LOWER = 62138;
constexpr int IDS_LIST_LINK_KIND = 62140;
constexpr int IDS_LIST_LINK_ADDRESS = 62141;
constexpr int IDS_LIST_LINK_COUNT = 62142;
constexpr int IDS_LIST_SHIFT_COUNT = 62170;
constexpr int IDS_LIST_SHIFT_KIND = 62171;
constexpr int IDS_LIST_PWM_1 = 61535; // PWM column headings 61535..61539
constexpr int IDS_LIST_PWM_2 = 61536;
constexpr int IDS_LIST_PWM_3 = 61537;
constexpr int IDS_LIST_PWM_4 = 61538;
constexpr int IDS_LIST_PWM_5 = 61539;
constexpr int IDS_TABLE_NAMES = 62235;
constexpr int IDS_TABLE_COMMENTS = 62234;

// ---- HMI editor parameter rows ---------------------------------------------------------------
constexpr int IDS_HMI_ROW_I = 62227;
constexpr int IDS_HMI_ROW_X = 62228;
constexpr int IDS_HMI_ROW_M = 62230;
constexpr int IDS_HMI_ROW_N = 62229;
constexpr int IDS_HMI_ROW_TIMER_01 = 62220;
constexpr int IDS_HMI_ROW_TIMER_23 = 62221;
constexpr int IDS_HMI_ROW_TIMER_45 = 62222;
constexpr int IDS_HMI_ROW_CURRENT = 62209;
constexpr int IDS_HMI_ROW_TIMER6_1 = 62224;
constexpr int IDS_HMI_ROW_TIMER6_2 = 62225;
constexpr int IDS_HMI_ROW_PRESET = 62226; // counter preset; RTC schedule
constexpr int IDS_HMI_ROW_FIXED_TIME = 62212;
constexpr int IDS_HMI_ROW_UPPER = 62213;
constexpr int IDS_HMI_ROW_LOWER = 62214;
constexpr int IDS_HMI_ROW_REFERENCE = 62219;
constexpr int IDS_HMI_ROW_A1 = 62215;
constexpr int IDS_HMI_ROW_A2 = 62216;
constexpr int IDS_HMI_ROW_A3 = 62217;
constexpr int IDS_HMI_ROW_A4 = 62218;

// ---- Printing --------------------------------------------------------------------------------
constexpr int IDS_PRINT_INFO_1 = 62198; // title block column 1, rows 1..4
constexpr int IDS_PRINT_INFO_2 = 62199;
constexpr int IDS_PRINT_INFO_3 = 62200;
constexpr int IDS_PRINT_INFO_4 = 62201;
constexpr int IDS_PRINT_INFO_5 = 62202; // title block column 3, rows 1..3
constexpr int IDS_PRINT_INFO_6 = 62203;
constexpr int IDS_PRINT_PAGE = 62204;
constexpr int IDS_PRINT_HEAD_NAME = 62195;
constexpr int IDS_PRINT_HEAD_KIND = 62196;
constexpr int IDS_PRINT_HEAD_SETTINGS = 62197;

// ---- Controller records of our own: refusals of values and records the line cannot carry ----
constexpr int IDS_CTRL_ERROR_BRAND = 62540;      // refusal code "A"
constexpr int IDS_RECORD_VALUE_RANGE = 62541;    // %1 block name, %2 the value
constexpr int IDS_RECORD_REF_NUMBER = 62542;     // %1 block name, %2 source number
constexpr int IDS_RECORD_INVALID = 62543;        // %1 the record's first bytes

// ---- Controller records and dialogs of the device link (second part) ----
constexpr int IDS_RECORD_BLOCK_NUMBER = 62700;   // %1 block name, %2 its place or number
constexpr int IDS_PASSWORD_RANGE = 62701;        // a new password outside 0..9999

// ---- Messages of the controller link's workflows ----
constexpr int IDS_COMM_REFUSED = 62720;          // refusal with no text of its own
constexpr int IDS_COMM_SILENCE = 62721;          // %1 the request's letters
constexpr int IDS_COMM_BAD_CHECKSUM = 62722;
constexpr int IDS_COMM_GARBLED = 62723;
constexpr int IDS_COMM_PORT_FAILED = 62724;
constexpr int IDS_COMM_CANCELLED = 62725;
constexpr int IDS_PORT_PERMISSION = 62726;       // %1 port name
constexpr int IDS_PORT_SETUP_FAILED = 62727;     // %1 port, %2 error number
constexpr int IDS_MODEL_UNSUPPORTED = 62728;     // %1 model code
constexpr int IDS_BLOCK_NUMBER_RANGE = 62729;    // %1 block name, %2 its number
constexpr int IDS_SETTINGS_NOT_WRITTEN = 62730;
constexpr int IDS_PROGRAM_CANNOT_WRITE = 62731;
constexpr int IDS_PROGRAM_WRITTEN = 62732;       // %1 record count, %2 notes
constexpr int IDS_PROGRAM_WRITE_ENDED = 62733;   // %1 sent, %2 all, %3 why
constexpr int IDS_WRITE_CANCELLED = 62734;
constexpr int IDS_ID_NOT_WRITTEN = 62735;
constexpr int IDS_ANALOG_NOT_WRITTEN = 62736;
constexpr int IDS_READ_CANCELLED = 62737;
constexpr int IDS_RECORD_NOT_TAKEN = 62738;
constexpr int IDS_READ_FAILED = 62739;
constexpr int IDS_NOT_STARTED = 62740;
constexpr int IDS_PARAM_NOT_WRITTEN = 62741;    // %1 why
constexpr int IDS_RECORD_SOURCE_UNREADABLE = 62742; // %1 block, %2 its input, %3 the source
constexpr int IDS_RECORD_NUMBER_OVER_MODEL = 62743; // %1 block, %2 its number, %3 the model's count
constexpr int IDS_STATUS_BLOCK_DIFFERS = 62744;  // %1 block name
// The front panel's settings and clock pages.
constexpr int IDS_PANEL_SETTINGS_NOT_READ = 62750; // %1 why
constexpr int IDS_CLOCK_NOT_WRITTEN = 62751;       // %1 why
constexpr int IDS_PANEL_PARAMS_LIVE = 62752;       // the parameter page of a running program
// The port dialog's device mapping row (62760..62799: the link's dialogs).
constexpr int IDS_PORT_MAP = 62760;       // the button that maps the chosen port to the typed device
constexpr int IDS_PORT_DEVICE = 62761;    // label of the device path
constexpr int IDS_PORT_NO_DEVICE = 62762; // shown beside a port no device stands behind
constexpr int IDS_PORT_NOT_TERMINAL = 62763; // %1 port and device: the device is no terminal
constexpr int IDS_PORT_IN_USE = 62764;       // %1 port and device: another program holds it
constexpr int IDS_LINK_OPEN_ON_PORT = 62765; // %1 the port the project's link is open on
constexpr int IDS_MODE_UNKNOWN = 62766;      // status bar mode text: the controller's mode is not known
constexpr int IDS_CLOSE_PORT_HELD = 62767;   // %1 the port the link is open on, %2 the project holding it
// What connecting and writing tell of the controller's model and program (62790..62799).
constexpr int IDS_MODEL_NEW_PROJECT = 62790;   // %1 the controller's model, %2 the project's, %3 its title
constexpr int IDS_CONFIRM_WRITE_ERASE = 62791; // the write confirmation of a diagram without blocks
constexpr int IDS_READ_DROPS_UNDO = 62792;     // %1 the controller's model, %2 the project's, %3 its title

// ---- Closing a project while it talks to the controller (62800..62819) ----
constexpr int IDS_CLOSE_ENDS_WRITE = 62800;    // the close question while the program is written
constexpr int IDS_CLOSE_ENDS_READ = 62801;     // ... while the program is read
constexpr int IDS_CLOSE_ENDS_SEARCH = 62802;   // ... while the station IDs are searched
constexpr int IDS_CLOSING_STOP_FAILED = 62803; // %1 why the stop of a closing project failed
constexpr int IDS_CLOSE_UNDER_WAY = 62804;     // %1 what the close under way waits for (62805..62809)
constexpr int IDS_CLOSE_WAITS_STOP = 62805;    // ... the controller's answer to the stop
constexpr int IDS_CLOSE_WAITS_WRITE = 62806;   // ... the end of the program write
constexpr int IDS_CLOSE_WAITS_READ = 62807;    // ... the end of the program read
constexpr int IDS_CLOSE_WAITS_SEARCH = 62808;  // ... the end of the station search
constexpr int IDS_CLOSE_WAITS_COMMAND = 62809; // ... the end of another command on the controller
constexpr int IDS_SESSION_WINDOW_OPEN = 62810; // the desktop session ends while a dialog or menu is open

// ---- HMI editor and LCD message editor (62840..62849) ----
constexpr int IDS_LCD_GLYPHS_MISSING = 62840;   // %1 the typed characters the font has no glyph for
constexpr int IDS_LCD_TABLE_MISSING = 62841;    // %1 the conversion table's file name
constexpr int IDS_HMI_ROW_TEXT_REFUSED = 62842; // %1 the characters the text row cannot show
constexpr int IDS_FILE_FILTER = 62843;          // the project file type in the Open and Save As filters
constexpr int IDS_HELP_FILE = 62844;            // file name of the user guide in the library's language

// ---- Block info texts beside the blocks (62850..62869): labels, each followed by a value ----
constexpr int IDS_INFO_MODE = 62850;
constexpr int IDS_INFO_TIMER = 62851;
constexpr int IDS_INFO_CUR_VALUE1 = 62852;
constexpr int IDS_INFO_PRE_VALUE1 = 62853;
constexpr int IDS_INFO_CUR_VALUE2 = 62854;
constexpr int IDS_INFO_PRE_VALUE2 = 62855;
constexpr int IDS_INFO_COUNTER = 62856;
constexpr int IDS_INFO_FIXED_TIME = 62857;
constexpr int IDS_INFO_UPPER = 62858;
constexpr int IDS_INFO_LOWER = 62859;
constexpr int IDS_INFO_CUR_FIXED_TIME = 62860;
constexpr int IDS_INFO_CUR_VALUE = 62861;
constexpr int IDS_INFO_PRE_VALUE = 62862;
constexpr int IDS_INFO_RTC = 62863;
constexpr int IDS_INFO_ON = 62864;
constexpr int IDS_INFO_OFF = 62865;
constexpr int IDS_INFO_ANALOG = 62866;
constexpr int IDS_INFO_REF_VALUE = 62867;
constexpr int IDS_INFO_VALUE = 62868;

// ---- Hover tags naming a block's kind (62880..62909): IDS_HOVER_TAG_BASE + block type 2..31 ----
constexpr int IDS_HOVER_TAG_BASE = 62878;

// ============================================================================================
// Dialog templates and their controls (IDOK 1, IDCANCEL 2 unless stated)
// ============================================================================================
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDC_ABOUT_VERSION = 1000; // "%1" stands for the program's version

constexpr int IDD_MODEL_SELECT = 153;
constexpr int IDC_MODEL_COMBO = 1000;
constexpr int IDC_MODEL_DESCRIPTION = 1001;
constexpr int IDC_MODEL_PICTURE_LARGE = 1292; // above 96 dpi
constexpr int IDC_MODEL_PICTURE_SMALL = 1293; // up to 96 dpi
constexpr int IDC_MODEL_PICTURE = 1269;

constexpr int IDD_CONFIRM = 775;
constexpr int IDD_MESSAGE = 776;
constexpr int IDD_YESNOCANCEL = 778;
constexpr int IDC_NO = 1323;

// Operand block dialogs
constexpr int IDD_INPUT = 186;
constexpr int IDD_AINPUT = 204;
constexpr int IDD_HSINPUT = 516;
constexpr int IDD_OUTPUT = 208;
constexpr int IDD_X = 218;
constexpr int IDD_YOUT = 220;
constexpr int IDD_MARKER = 217;
constexpr int IDD_NMARKER = 746;
constexpr int IDD_HMI = 226;
constexpr int IDC_OPERAND_NAME = 1002;      // name combo of every operand dialog
constexpr int IDC_INPUT_COMMENT = 1004;     // comment of the I dialog
constexpr int IDC_OPERAND_COMMENT = 1093;   // comment of Ai, Q, X, Y, M, HMI
constexpr int IDC_AINPUT_VALUE = 1007;
constexpr int IDC_HSINPUT_COMMENT = 1007;
constexpr int IDC_HSINPUT_VALUE = 1003;
constexpr int IDC_NMARKER_COMMENT = 1007;
constexpr int IDC_HMI_OPTION = 1006;
constexpr int IDC_HMI_OPTION_TEXT = 1094;

constexpr int IDD_HSINPUT_SET = 784;
constexpr int IDC_HSSET_VALUE1 = 1003;
constexpr int IDC_HSSET_VALUE2 = 1007;
constexpr int IDC_HSSET_APPLY = 1145;

constexpr int IDD_BLOCK_COMMENT = 250;
constexpr int IDC_BLOCK_COMMENT = 1093;
constexpr int IDC_BLOCK_COMMENT_INFO = 1106;

constexpr int IDD_TEXT_ENTRY = 257;
constexpr int IDC_TEXT_ENTRY = 1004;

constexpr int IDD_TIMER = 232;
constexpr int IDC_TIMER_TIME1 = 1008;
constexpr int IDC_TIMER_TIME2 = 1011;
constexpr int IDC_TIMER_BASE1 = 1006;
constexpr int IDC_TIMER_BASE2 = 1009;
constexpr int IDC_TIMER_MODE = 1002;
constexpr int IDC_TIMER_VALUE1 = 1007;
constexpr int IDC_TIMER_VALUE2 = 1004;
constexpr int IDC_MODE_TEXT = 1094; // mode description of timer, counter, RTC, comparator
constexpr int IDC_FUNCTION_COMMENT = 1093;
constexpr int IDC_TIMER_UNIT1 = 1096;
constexpr int IDC_TIMER_UNIT1B = 1097;
constexpr int IDC_TIMER_UNIT2 = 1098;
constexpr int IDC_TIMER_UNIT2B = 1099;
constexpr int IDC_TIMER_MODE6_1 = 1343;
constexpr int IDC_TIMER_MODE6_2 = 1344;

constexpr int IDD_COUNTER = 240;
constexpr int IDC_COUNTER_PRESET = 1007;
constexpr int IDC_COUNTER_FIXED_TIME = 1144;
constexpr int IDC_COUNTER_UPPER = 1010;
constexpr int IDC_COUNTER_LOWER = 1008;
constexpr int IDC_COUNTER_MODE = 1006;
constexpr int IDC_COUNTER_CURRENT = 1100;
constexpr int IDC_COUNTER_STATIC_1 = 3003; // disabled in mode 7
constexpr int IDC_COUNTER_STATIC_2 = 3004;
constexpr int IDC_COUNTER_STATIC_3 = 3005;

constexpr int IDD_RTC = 242;
constexpr int IDC_RTC_ON_HOUR = 1007;
constexpr int IDC_RTC_ON_MINUTE = 1010;
constexpr int IDC_RTC_OFF_HOUR = 1135;
constexpr int IDC_RTC_OFF_MINUTE = 1012;
constexpr int IDC_RTC_ON_YEAR = 1134;
constexpr int IDC_RTC_ON_MONTH = 1011;
constexpr int IDC_RTC_ON_DAY = 1013;
constexpr int IDC_RTC_OFF_YEAR = 1008;
constexpr int IDC_RTC_OFF_MONTH = 1138;
constexpr int IDC_RTC_OFF_DAY = 1014;
constexpr int IDC_RTC_MODE = 1002;
constexpr int IDC_RTC_DAY1 = 1006;
constexpr int IDC_RTC_DAY2 = 1009;
constexpr int IDC_RTC_NOW = 1101;
constexpr int IDC_RTC_LABEL1 = 1139;
constexpr int IDC_RTC_LABEL2 = 1140;
constexpr int IDC_RTC_SEPARATOR1 = 1136;
constexpr int IDC_RTC_SEPARATOR2 = 1137;

constexpr int IDD_ANALOG_COMPARE = 246;
constexpr int IDC_COMPARE_REF = 1008;
constexpr int IDC_COMPARE_PARAM = 1133;
constexpr int IDC_COMPARE_MODE = 1002;
constexpr int IDC_COMPARE_VALUE1 = 1102;
constexpr int IDC_COMPARE_VALUE2 = 1007;
constexpr int IDC_COMPARE_STATIC = 1297;

constexpr int IDD_PWM = 229;
constexpr int IDC_PWM_T1 = 1007; // "T:" edits 1007..1014
constexpr int IDC_PWM_T8 = 1014;
constexpr int IDC_PWM_SMALL_T1 = 1095; // "t:" edits 1095..1102
constexpr int IDC_PWM_SMALL_T8 = 1102;

constexpr int IDD_SHIFT = 780;
constexpr int IDC_SHIFT_COUNT = 1326;
constexpr int IDC_SHIFT_OUTPUT_Q = 1011; // first of the Q/Y radio group
constexpr int IDC_SHIFT_OUTPUT_Y = 1012;
constexpr int IDC_SHIFT_COMMENT = 1008;

constexpr int IDD_LINK = 556;
constexpr int IDC_LINK_KIND = 1006;
constexpr int IDC_LINK_GROUP = 1009;
constexpr int IDC_LINK_AUTO = 1011;
constexpr int IDC_LINK_MANUAL = 1016;
constexpr int IDC_LINK_FIRST = 1237;
constexpr int IDC_LINK_COUNT = 1008;

constexpr int IDD_ITEM_LIST = 518;
constexpr int IDC_ITEM_LIST = 1131;
constexpr int IDC_ITEM_DETAIL = 1132;

constexpr int IDD_HMI_EDIT = 550;
constexpr int IDC_HMIED_BLOCKS = 1118;
constexpr int IDC_HMIED_PARAMS = 1131;
constexpr int IDC_HMIED_SCREEN = 1000;
constexpr int IDC_HMIED_SCREEN_ON = 1272;
constexpr int IDC_HMIED_WHOLE_LINE = 1270;
constexpr int IDC_HMIED_TEXT_ROW = 1291;
constexpr int IDC_HMIED_RADIO_1 = 1318;
constexpr int IDC_HMIED_RADIO_2 = 1321;
constexpr int IDC_HMIED_RADIO_3 = 1322;
constexpr int IDC_HMIED_ROW_EDIT = 1341;
constexpr int IDC_HMIED_BUTTON_1 = 1342;
constexpr int IDC_HMIED_BUTTON_2 = 1117;
constexpr int IDC_HMIED_BUTTON_3 = 1315;
constexpr int IDC_HMIED_BUTTON_4 = 1367;
constexpr int IDC_HMIED_BUTTON_5 = 1337;
constexpr int IDC_HMIED_HIDDEN = 1319;

constexpr int IDD_LCD_TEXT = 777;
constexpr int IDC_LCD_EDIT = 1316;
constexpr int IDC_LCD_CLEAR_SLOT = 1319;
constexpr int IDC_LCD_CONVERT = 1320;

constexpr int IDD_FIND = 258;
constexpr int IDC_FIND_WHAT = 1003;
constexpr int IDC_FIND_WHAT2 = 1008;
constexpr int IDC_FIND_RADIO_1 = 1111;
constexpr int IDC_FIND_RADIO_2 = 1013;
constexpr int IDC_FIND_DOWN = 1015;
constexpr int IDC_FIND_UP = 1014;
constexpr int IDC_FIND_NEXT = 1113;

constexpr int IDD_PAGE_COUNT = 261;
constexpr int IDC_PAGE_COUNT = 1002;

constexpr int IDD_PROJECT_INFO = 520;
constexpr int IDC_INFO_0 = 1298; // project information edits, in order 0..5
constexpr int IDC_INFO_1 = 1299;
constexpr int IDC_INFO_2 = 1011;
constexpr int IDC_INFO_3 = 1008;
constexpr int IDC_INFO_4 = 1010;
constexpr int IDC_INFO_5 = 1004;
constexpr int IDC_INFO_DATE = 1019;
constexpr int IDC_INFO_CHECK_1 = 1300;
constexpr int IDC_INFO_CHECK_2 = 1301;
constexpr int IDC_INFO_CHECK_3 = 1302;

constexpr int IDD_COMMENT_TABLE = 259;
constexpr int IDC_COMMENT_GRID = 1116;
constexpr int IDC_COMMENT_CELL_EDIT = 1003;

constexpr int IDD_COMM_PORT = 522;
constexpr int IDC_PORT_COM1 = 1011; // first of the COM1..COM8 radio group
constexpr int IDC_PORT_NO_SEARCH = 1332;
constexpr int IDC_PORT_SEARCH = 1333;
constexpr int IDC_PORT_FROM = 1003;
constexpr int IDC_PORT_TO = 1007;
constexpr int IDC_PORT_CLOSE = 1141;

constexpr int IDD_STATION_SEARCH = 789;
constexpr int IDC_SEARCH_PROGRESS = 1327;

constexpr int IDD_PROGRESS = 755;
constexpr int IDC_PROGRESS_TEXT = 1281;
constexpr int IDC_PROGRESS_BAR = 1282;

constexpr int IDD_CHANGE_PASSWORD = 751;
constexpr int IDC_PASSWORD_NEW = 1276;
constexpr int IDC_PASSWORD_OLD = 1275;
constexpr int IDD_SET_PASSWORD = 779;
constexpr int IDC_SET_PASSWORD = 1324;
constexpr int IDD_PASSWORD = 750;
constexpr int IDC_PASSWORD_NONE = 1273;
constexpr int IDC_PASSWORD_EDIT = 1274;

constexpr int IDD_SET_CLOCK = 752;
constexpr int IDC_CLOCK_WEEKDAY = 1006;
constexpr int IDC_CLOCK_YEAR = 1009;
constexpr int IDC_CLOCK_MONTH = 1015;
constexpr int IDC_CLOCK_DAY = 1014;
constexpr int IDC_CLOCK_HOUR = 1278;
constexpr int IDC_CLOCK_MINUTE = 1013;

constexpr int IDD_CHANNEL_SET = 771;
constexpr int IDC_CHANNEL_GAIN_1 = 1307;
constexpr int IDC_CHANNEL_GAIN_2 = 1008;
constexpr int IDC_CHANNEL_GAIN_3 = 1010;
constexpr int IDC_CHANNEL_GAIN_4 = 1012;
constexpr int IDC_CHANNEL_OFFSET_1 = 1308;
constexpr int IDC_CHANNEL_OFFSET_2 = 1009;
constexpr int IDC_CHANNEL_OFFSET_3 = 1011;
constexpr int IDC_CHANNEL_OFFSET_4 = 1013;

constexpr int IDD_DEVICE_OPTION = 756;
constexpr int IDC_DEVICE_LANGUAGE_1 = 1285; // first of the 7 language radios

constexpr int IDD_DEVICE_SETUP = 579;
constexpr int IDC_SETUP_ID_SHOWN = 1305;
constexpr int IDC_SETUP_ID = 1004;
constexpr int IDC_SETUP_MODE_1 = 1306; // first of the mode 1..3 radios
constexpr int IDC_SETUP_CHECK_1314 = 1314;
constexpr int IDC_SETUP_CHECK_1328 = 1328;
constexpr int IDC_SETUP_CHECK_1329 = 1329;
constexpr int IDC_SETUP_CHECK_1330 = 1330;
constexpr int IDC_SETUP_OPTION = 1331;
constexpr int IDC_SETUP_DISABLED = 1304;

constexpr int IDD_IO_SIM = 555;
constexpr int IDC_IOSIM_I_FIRST = 1145; // I 1145..1156
constexpr int IDC_IOSIM_X_FIRST = 1157; // X 1157..1168
constexpr int IDC_IOSIM_M_FIRST = 1216; // M 1216..1230
constexpr int IDC_IOSIM_N_FIRST = 3100; // N 3100..3114
constexpr int IDC_IOSIM_Q_FIRST = 1245; // Q lamps 1245..1252
constexpr int IDC_IOSIM_Y_FIRST = 1253; // Y lamps 1253..1264
constexpr int IDC_IOSIM_BUTTON_ON = 1265;
constexpr int IDC_IOSIM_BUTTON_OFF = 1266;
constexpr int IDC_IOSIM_LAMP_ON = 1267;
constexpr int IDC_IOSIM_LAMP_OFF = 1268;

constexpr int IDD_TOGGLE_PANEL = 569;
constexpr int IDC_TOGGLE_FIRST = 1145; // 64 buttons 1145..1208
constexpr int IDC_TOGGLE_FRAME = 1361;

constexpr int IDD_ANALOG_INPUT = 2000;
constexpr int IDC_AIN_EDIT_1 = 2001; // edits 2001..2004
constexpr int IDC_AIN_SPIN_1 = 2005; // spins 2005..2008
constexpr int IDC_AIN_SLIDER_1 = 2009; // sliders 2009..2012
constexpr int IDC_AIN_LAMP_FIRST = 2013; // lamps 2013..2020 (on/off pairs)

constexpr int IDD_ANALOG_SIM = 846;
constexpr int IDC_ASIM_EDIT_1 = 1366;
constexpr int IDC_ASIM_EDIT_2 = 1004;
constexpr int IDC_ASIM_EDIT_3 = 1005;
constexpr int IDC_ASIM_EDIT_4 = 1006;
constexpr int IDC_ASIM_SLIDER_1 = 1146; // sliders 1146..1149
constexpr int IDC_ASIM_SPIN_1 = 1362;   // spins 1362..1365

constexpr int IDD_VALUE = 568;
constexpr int IDC_VALUE_EDIT = 1234;
constexpr int IDC_VALUE_SPIN = 1231;
constexpr int IDC_VALUE_SLIDER = 1146;
constexpr int IDC_VALUE_STATIC = 1233;

// ============================================================================================
// Bitmaps
// ============================================================================================
// ---- Block pictures, 48 x 48 (junction 48 x 24): off / on / alternative ----------------------
constexpr int IDB_I_OFF = 205, IDB_I_ON = 601, IDB_I_ALT = 534;
constexpr int IDB_Q_OFF = 207, IDB_Q_ON = 618, IDB_Q_ALT = 210;
constexpr int IDB_X_OFF = 219, IDB_X_ON = 628, IDB_X_ALT = 552;
constexpr int IDB_Y_OFF = 221, IDB_Y_ON = 629, IDB_Y_ALT = 222;
constexpr int IDB_M_OFF = 212, IDB_M_ON = 612, IDB_M_ALT = 214;
constexpr int IDB_N_OFF = 743, IDB_N_ON = 744, IDB_N_ALT = 745;
constexpr int IDB_HMI_OFF = 225, IDB_HMI_ON = 610, IDB_HMI_ALT = 532;
constexpr int IDB_SHIFT_OFF = 781, IDB_SHIFT_ON = 783, IDB_SHIFT_ALT = 782;
constexpr int IDB_LINK_OFF = 577, IDB_LINK_ON = 611, IDB_LINK_ALT = 535;
constexpr int IDB_HIGH_OFF = 630, IDB_HIGH_ON = 632, IDB_HIGH_ALT = 631;
constexpr int IDB_LOW = 633;
constexpr int IDB_PULSE_OFF = 195, IDB_PULSE_ON = 620, IDB_PULSE_ALT = 544;
constexpr int IDB_RS_OFF = 597, IDB_RS_ON = 621, IDB_RS_ALT = 598;
constexpr int IDB_D_OFF = 198, IDB_D_ON = 609, IDB_D_ALT = 531;
constexpr int IDB_DL_OFF = 199, IDB_DL_ON = 608, IDB_DL_ALT = 530;
constexpr int IDB_AND_OFF = 231, IDB_AND_ON = 604, IDB_AND_ALT = 526;
constexpr int IDB_ANDE_OFF = 188, IDB_ANDE_ON = 605, IDB_ANDE_ALT = 527;
constexpr int IDB_NAND_OFF = 189, IDB_NAND_ON = 614, IDB_NAND_ALT = 537;
constexpr int IDB_NANDE_OFF = 190, IDB_NANDE_ON = 613, IDB_NANDE_ALT = 538;
constexpr int IDB_OR_OFF = 191, IDB_OR_ON = 617, IDB_OR_ALT = 541;
constexpr int IDB_NOR_OFF = 192, IDB_NOR_ON = 615, IDB_NOR_ALT = 539;
constexpr int IDB_XOR_OFF = 193, IDB_XOR_ON = 627, IDB_XOR_ALT = 553;
constexpr int IDB_NOT_OFF = 194, IDB_NOT_ON = 616, IDB_NOT_ALT = 540;
constexpr int IDB_AINPUT = 206;
constexpr int IDB_HSINPUT = 517;
constexpr int IDB_PWM_OFF = 230, IDB_PWM_ON = 619, IDB_PWM_ALT = 543;
constexpr int IDB_RTC_OFF = 202, IDB_RTC_ON = 622, IDB_RTC_ALT = 546;
constexpr int IDB_TIMER_A_OFF = 200, IDB_TIMER_A_ON = 625, IDB_TIMER_A_ALT = 550; // modes 0, 4
constexpr int IDB_TIMER_6_OFF = 950, IDB_TIMER_6_ON = 952, IDB_TIMER_6_ALT = 951; // mode 6
constexpr int IDB_TIMER_B_OFF = 234, IDB_TIMER_B_ON = 626, IDB_TIMER_B_ALT = 551; // others
constexpr int IDB_COUNTER_7_OFF = 515, IDB_COUNTER_7_ON = 607, IDB_COUNTER_7_ALT = 529;
constexpr int IDB_COUNTER_OFF = 201, IDB_COUNTER_ON = 606, IDB_COUNTER_ALT = 528;
constexpr int IDB_COMPARE_A_OFF = 203, IDB_COMPARE_A_ON = 602, IDB_COMPARE_A_ALT = 523;
constexpr int IDB_COMPARE_B_OFF = 245, IDB_COMPARE_B_ON = 603, IDB_COMPARE_B_ALT = 525;
constexpr int IDB_SPLIT0_OFF = 574, IDB_SPLIT0_ON = 623, IDB_SPLIT0_ALT = 548;
constexpr int IDB_SPLIT1_OFF = 575, IDB_SPLIT1_ON = 624, IDB_SPLIT1_ALT = 549;

// ---- Type picture strip ------------------------------------------------------------------------
constexpr int IDB_TYPE_STRIP = 570; // 31 pictures of 48 x 48 side by side

// ---- LCD characters (id = LCD code), 10 x 18 -------------------------------------------------
constexpr int IDB_LCD_FIRST_SPECIAL = 263;
constexpr int IDB_LCD_BLANK = 279;       // ' ' ; printable ASCII c has code c + 247
constexpr int IDB_LCD_ASCII_LAST = 373;  // "~"
constexpr int IDB_LCD_CHOICE_MARK = 482;
constexpr int IDB_LCD_LIMIT_LOW = 496;
constexpr int IDB_LCD_LIMIT_HIGH = 497;
constexpr int IDB_LCD_LOCK_MARK = 498;
constexpr int IDB_LCD_SOLID = 506;
constexpr int IDB_LCD_LINK_LEFT = 507;
constexpr int IDB_LCD_LINK_RIGHT = 509;
constexpr int IDB_LCD_SPECIAL_LAST = 511;
constexpr int IDB_LCD_EXTRA_FIRST = 800; // 800..805
constexpr int IDB_LCD_EXTRA_LAST = 805;
constexpr int LCD_LEAD_HZ = 1216;   // lead code: next cell indexes g_hzGlyphs
constexpr int LCD_LEAD_USER = 1210; // lead code: next cell indexes the user glyphs

// ---- Front panel ---------------------------------------------------------------------------------
constexpr int IDB_PANEL_DISPLAY_UNIT = 653; // 258 x 155
constexpr int IDB_PANEL_STRIP_1 = 683;      // expansion strip, 1..3 units
constexpr int IDB_PANEL_STRIP_2 = 684;
constexpr int IDB_PANEL_STRIP_3 = 685;
constexpr int IDB_PANEL_EXP_OUT_1 = 686; // output parts of expansion units 1..3, 91 x 43
constexpr int IDB_PANEL_EXP_OUT_2 = 687;
constexpr int IDB_PANEL_EXP_OUT_3 = 688;
constexpr int IDB_PANEL_STATUS_LIT = 682;  // 15 x 15
constexpr int IDB_PANEL_STATUS_DARK = 681;
constexpr int IDB_PANEL_TERMINAL_ON = 678; // 16 x 31
constexpr int IDB_PANEL_TERMINAL_OFF = 677;
constexpr int IDB_PANEL_LAMP_ON = 680;     // 19 x 19
constexpr int IDB_PANEL_LAMP_OFF = 679;
constexpr int IDB_PANEL_ADJ_SELECT = 656; // pressed analog adjust buttons, 23 x 15
constexpr int IDB_PANEL_ADJ_DOWN = 660;
constexpr int IDB_PANEL_ADJ_UP = 658;
constexpr int IDB_PANEL_KEY_0 = 689; // key highlights of keys 0..7
constexpr int IDB_PANEL_KEY_1 = 705;
constexpr int IDB_PANEL_KEY_2 = 707;
constexpr int IDB_PANEL_KEY_3 = 709;
constexpr int IDB_PANEL_KEY_4 = 719;
constexpr int IDB_PANEL_KEY_5 = 713;
constexpr int IDB_PANEL_KEY_6 = 715;
constexpr int IDB_PANEL_KEY_7 = 717;
// Controller pictures by model flags: plain (neither simulating nor online) / live.
constexpr int IDB_CTRL_0 = 645, IDB_CTRL_0_LIVE = 646;
constexpr int IDB_CTRL_2 = 647, IDB_CTRL_2_LIVE = 648;
constexpr int IDB_CTRL_4 = 720, IDB_CTRL_4_LIVE = 721;
constexpr int IDB_CTRL_6 = 724, IDB_CTRL_6_LIVE = 725;
constexpr int IDB_CTRL_8 = 722, IDB_CTRL_8_LIVE = 723;
constexpr int IDB_CTRL_10 = 726, IDB_CTRL_10_LIVE = 727;
constexpr int IDB_CTRL_16 = 728, IDB_CTRL_16_LIVE = 729;
constexpr int IDB_CTRL_18 = 739, IDB_CTRL_18_LIVE = 740;
constexpr int IDB_CTRL_20 = 649, IDB_CTRL_20_LIVE = 650;
constexpr int IDB_CTRL_22 = 651, IDB_CTRL_22_LIVE = 652;
constexpr int IDB_CTRL_24 = 730, IDB_CTRL_24_LIVE = 731;
constexpr int IDB_CTRL_26 = 736, IDB_CTRL_26_LIVE = 737;
constexpr int IDB_CTRL_48 = 732, IDB_CTRL_48_LIVE = 733;
constexpr int IDB_CTRL_52 = 734, IDB_CTRL_52_LIVE = 735;
constexpr int IDB_CTRL_64 = 847, IDB_CTRL_64_LIVE = 848;
constexpr int IDB_CTRL_66 = 851, IDB_CTRL_66_LIVE = 853;
constexpr int IDB_CTRL_80 = 842, IDB_CTRL_80_LIVE = 843;
constexpr int IDB_CTRL_82 = 850, IDB_CTRL_82_LIVE = 849;

// ---- Cursor bars and small pictures --------------------------------------------------------------
constexpr int IDB_LCD_UNDERLINE = 514; // 13 x 2, underline in the left 10 columns
constexpr int IDB_HMI_CURSOR_ON = 513; // 13 x 2
constexpr int IDB_LCD_SLOT_ON = 768;   // 20 x 2
constexpr int IDB_LCD_SLOT_OFF = 769;  // 20 x 2

// ---- Model dialog pictures (our own ids) ---------------------------------------------------------
constexpr int IDB_MODEL_SMALL = 870; // up to 96 dpi
constexpr int IDB_MODEL_LARGE = 871; // above 96 dpi
// ---- Simulation panel pictures (our own ids) -----------------------------------------------------
constexpr int IDB_SIM_BUTTON_ON = 872;
constexpr int IDB_SIM_BUTTON_OFF = 873;
constexpr int IDB_SIM_LAMP_ON = 874;
constexpr int IDB_SIM_LAMP_OFF = 875;

// ============================================================================================
// Cursors
// ============================================================================================
constexpr int IDCUR_TEXT = 248;
constexpr int IDCUR_PLACE = 249;
constexpr int IDCUR_WIRE = 254;
constexpr int IDCUR_VERTICAL = 255;
constexpr int IDCUR_HORIZONTAL = 256;
constexpr int IDCUR_HSINPUT = 565;
constexpr int IDCUR_HAND = 567;
constexpr int IDCUR_SPLIT = 576;
constexpr int IDCUR_PICK = 760;
constexpr int IDCUR_CELL = 552;

// ============================================================================================
// Commands
// ============================================================================================
// ---- Framework ids --------------------------------------------------------------------------------
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_FIND = 57636;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_SELECT_ALL = 57642;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_FILE_MRU_FIRST = 57616; // recent files 57616..57623
constexpr int ID_WINDOW_CASCADE = 57650;
constexpr int ID_WINDOW_TILE_HORZ = 57651;
constexpr int ID_WINDOW_ARRANGE = 57649;
// Print preview bar
constexpr int AFX_ID_PREVIEW_CLOSE = 58373;
constexpr int AFX_ID_PREVIEW_NEXT = 58375;
constexpr int AFX_ID_PREVIEW_PREV = 58376;
constexpr int AFX_ID_PREVIEW_PRINT = 58377;
constexpr int AFX_ID_PREVIEW_ZOOMIN = 58378;
constexpr int AFX_ID_PREVIEW_ZOOMOUT = 58379;

// ---- Application and view ---------------------------------------------------------------------
constexpr int ID_FILE_NEW_MODEL = 32773;
constexpr int ID_FILE_CLOSE_ALL = 32774;
constexpr int ID_LANGUAGE_ENGLISH = 33040;
constexpr int ID_LANGUAGE_SIMPLIFIED = 33041;
constexpr int ID_LANGUAGE_TRADITIONAL = 33042;
constexpr int ID_HELP_FILE = 32817;
constexpr int ID_SELECT_MODEL = 32776;
constexpr int ID_EDIT_DELETE = 32779;
constexpr int ID_EDIT_DELETE2 = 32874;
constexpr int ID_EDIT_ERASE_TEXTS = 32818;
constexpr int ID_VIEW_OPTION = 32804;
constexpr int ID_LAYOUT_AUTO = 32805;
constexpr int ID_ALIGN_TOP = 32808;
constexpr int ID_ALIGN_BOTTOM = 32809;
constexpr int ID_ALIGN_LEFT = 32810;
constexpr int ID_ALIGN_RIGHT = 32811;
constexpr int ID_EDIT_PASTE_HERE = 32916;
constexpr int ID_ZOOM_OUT = 32819;
constexpr int ID_ZOOM_IN = 32820;
constexpr int ID_ZOOM_RESET = 32917;
constexpr int ID_PALETTE_IO = 32870;
constexpr int ID_PALETTE_LOGIC = 32871;
constexpr int ID_PALETTE_FUNCTION = 32872;
constexpr int ID_TOOL_SPLIT = 32873;
constexpr int ID_TOOL_HSINPUT = 32921;
constexpr int ID_BLOCK_LIST_ALL = 32831;
constexpr int ID_BLOCK_LIST_SELECTED = 32785;
constexpr int ID_HMI_EDITOR = 32782;
constexpr int ID_COMMENT_TABLE = 32783;
constexpr int ID_PAGE_COUNT = 32918;
constexpr int ID_PROJECT_INFO = 32922;
constexpr int ID_DEVICE_SETUP = 32920;
constexpr int ID_DEVICE_OPTION = 32794;
constexpr int ID_ANALOG_PANEL = 2022;
constexpr int ID_CONNECT = 32796;
constexpr int ID_ONLINE = 32786;
constexpr int ID_ONLINE_LEAVE = 32790;
constexpr int ID_PROGRAM_READ = 32791;
constexpr int ID_PROGRAM_WRITE = 32792;
constexpr int ID_PASSWORD = 32795;
constexpr int ID_RUN = 32788;
constexpr int ID_RUN_ALIAS = 33036;
constexpr int ID_STOP = 32789;
constexpr int ID_SET_CLOCK = 32793;
constexpr int ID_SIMULATION = 32833;
constexpr int ID_VIEW_PANEL = 32777;
constexpr int ID_VIEW_DIAGRAM = 32778;
constexpr int ID_IO_PANEL = 32821;
constexpr int ID_TOGGLE_PANEL = 32970;
constexpr int ID_HSINPUT_PANEL = 33039;
constexpr int ID_ANALOG_SIM_PANEL = 33046;

// ---- Tool commands (m_nTool in the comment) -------------------------------------------------------
constexpr int ID_TOOL_POINTER = 32868;  // 0
constexpr int ID_TOOL_TEXT = 32875;     // 1
constexpr int ID_TOOL_WIRE = 32869;     // 35
constexpr int ID_TOOL_INPUT = 32878;    // 2
constexpr int ID_TOOL_AINPUT = 32879;   // 3
constexpr int ID_TOOL_OUTPUT = 32880;   // 5
constexpr int ID_TOOL_X = 32883;        // 6
constexpr int ID_TOOL_Y = 32884;        // 7
constexpr int ID_TOOL_MARKER = 32881;   // 8
constexpr int ID_TOOL_NMARKER = 33016;  // 9
constexpr int ID_TOOL_HMI = 32885;      // 10
constexpr int ID_TOOL_PWM = 32886;      // 11
constexpr int ID_TOOL_SHIFT = 33038;    // 12
constexpr int ID_TOOL_LINK = 32887;     // 13
constexpr int ID_TOOL_HIGH = 32977;     // 14
constexpr int ID_TOOL_LOW = 32978;      // 15
constexpr int ID_TOOL_PULSE = 32896;    // 16
constexpr int ID_TOOL_RS = 32971;       // 17
constexpr int ID_TOOL_D = 32899;        // 18
constexpr int ID_TOOL_DL = 32900;       // 19
constexpr int ID_TOOL_TIMER = 32901;    // 20
constexpr int ID_TOOL_COUNTER = 32907;  // 21
constexpr int ID_TOOL_RTC = 32906;      // 22
constexpr int ID_TOOL_COMPARE = 32908;  // 23
constexpr int ID_TOOL_AND = 32888;      // 24
constexpr int ID_TOOL_AND_EDGE = 32889; // 25
constexpr int ID_TOOL_NAND = 32890;     // 26
constexpr int ID_TOOL_NAND_EDGE = 32891; // 27
constexpr int ID_TOOL_OR = 32892;       // 28
constexpr int ID_TOOL_NOR = 32893;      // 29
constexpr int ID_TOOL_XOR = 32894;      // 30
constexpr int ID_TOOL_NOT = 32895;      // 31

// ============================================================================================
// Other fixed ids
// ============================================================================================
// View timers: names of the view's timer table (sim/ViewTimers.h), which holds ids and periods.
constexpr int TIMER_SIM_STEP = viewtimers::kSimulationStep;
constexpr int TIMER_TIMER_TICKS = viewtimers::kTiming;
constexpr int TIMER_COUNTER7 = viewtimers::kFixedTime;
constexpr int TIMER_CONNECTION = viewtimers::kConnection;
constexpr int TIMER_HMI_HOLD = viewtimers::kHmiKey;
constexpr int TIMER_LOCK_NOTICE = viewtimers::kLongPress;
constexpr int TIMER_LCD_BLINK = viewtimers::kLcdBlink;
constexpr int TIMER_UPLOAD = viewtimers::kUpload;
constexpr int TIMER_DOWNLOAD = viewtimers::kDownload;
constexpr int TIMER_RU = viewtimers::kRunRequest;
constexpr int TIMER_START_POLLS = viewtimers::kGoOnline;
constexpr int TIMER_VALUE_POLL = viewtimers::kBlockPoll;
constexpr int TIMER_STATUS_POLL = viewtimers::kStatusPoll;
// System language ids
constexpr int LANG_ID_TRADITIONAL = 1028;
constexpr int LANG_ID_SIMPLIFIED = 2052;

#pragma once
// What the program asks of the desktop it runs on, handed in by whoever starts it: the shell
// for web pages and programs, the network transfers, the transfer dialog and the browser
// dialog. Any of them may be null (tests, tools): the features that need it then do nothing
// more than say so.

namespace tolvar {

class BrowserDialog;
class Ftp;
class Http;
class OfxImportDialogs;
class Shell;
class TransferMonitor;

struct DesktopServices {
    Shell* shell = nullptr;
    Http* http = nullptr;
    Ftp* ftp = nullptr;
    TransferMonitor* transfers = nullptr;
    BrowserDialog* browserDialog = nullptr;
    OfxImportDialogs* brokerageDialogs = nullptr;  // the brokerage import's log-in and selection
};

}  // namespace tolvar

#pragma once

#include "banking/UpdateCheck.h"

class QWidget;

// The start-up steps that wait for the user before the book is shown.

// Asks for the program password until it is right; false when the user gave up (the
// program then ends).
bool askPasswordAtStart(QWidget* frame);
// Offers the transfer of the earlier generation found at the first start (yes/no); runs
// it and tells the result. False when the program must end (a failed transfer was rolled
// back).
bool offerTransferAtStart(QWidget* frame, int generation);

// Shows the update check's answer; true when the user agreed to open the download page
// (asked for a new version and for a new product alike). The page itself comes from the
// server's reply and is opened only as a web address.
bool askToOpenDownloadPage(UpdateCheck::Outcome outcome, const UpdateCheck::Reply& reply);

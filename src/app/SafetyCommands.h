#pragma once

class QWidget;

// The start-up steps that wait for the user before the book is shown.

// Asks for the program password until it is right; false when the user gave up (the
// program then ends).
bool askPasswordAtStart(QWidget* frame);
// Offers the transfer of the earlier generation found at the first start (yes/no); runs
// it and tells the result. False when the program must end (a failed transfer was rolled
// back).
bool offerTransferAtStart(QWidget* frame, int generation);

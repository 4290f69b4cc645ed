#pragma once

#include <QString>

struct Cheque_i;

// The cheque's state moves, without widgets. Passing is where a cheque moves money: a received
// cheque is deposited into a holder the user picks, a paid one is withdrawn from its bank
// account; an endorsed cheque, or one between two persons, only changes state.
namespace ChequePassing {

enum class Route {
    StateOnly, // endorsed or between two persons: "ثبت شد.", no movement
    Deposit, // received: the holder picker, then a deposit
    Withdrawal, // paid, with its account (or its withdrawal already made)
    AskAccount, // paid without a bank account: the account picker, then a withdrawal
};
Route route(const Cheque_i &cheque);

// Pending (1) or not passed (3): the state alone. A cheque stored as passed keeps its state (its
// movement stands until the cheque is removed), though a screen opened before it was passed may
// still offer the change: false then, and nothing is written.
bool setState(qint64 chequeId, int state);

// Marks the cheque passed with the movement its route asks, in one unit of work: the movement,
// the holder's totals, the account stored on a paid cheque that had none, and the state. `holder`
// is the picked holder (Deposit) or bank account (AskAccount); other routes ignore it. A cheque
// whose movement is already live, or whose amount is not above 0, gets none. Returns the new
// movement's id, 0 when none was made. A database failure is thrown and leaves nothing written.
qint64 pass(qint64 chequeId, qint64 holder = 0);

} // namespace ChequePassing

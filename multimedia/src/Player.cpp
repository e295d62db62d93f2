// Multimedia::Player
#include "Multimedia/Player.h"

namespace Multimedia {

Player::Player(QObject* parent) : QObject(parent) {}

void Player::setState(State state)
{
    // Setting the same state again emits nothing, so stateChanged listeners see only real changes.
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state_);
}

} // namespace Multimedia

#pragma once
// Multimedia::Player: the state every player of the application shares
// (stopped, playing, paused) and its play/pause slots. Abstract; QML sees it
// as the uncreatable type "Player" of "orvane.multimedia" for the State values.
#include <QObject>

namespace Multimedia {

class Player : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum State {
        StopState = 0,    // nothing to play
        PlayState = 1,
        PauseState = 2,   // ready, not playing
    };
    Q_ENUM(State)

    State state() const { return state_; }

public slots:
    virtual void play() = 0;
    virtual void pause() = 0;

signals:
    void stateChanged(Multimedia::Player::State value);

protected:
    explicit Player(QObject* parent = nullptr);
    // Emits stateChanged only when the value changes.
    void setState(State state);

private:
    State state_ = StopState;
};

} // namespace Multimedia

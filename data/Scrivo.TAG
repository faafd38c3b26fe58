Typed in Scrivo, wrapped by Scrivo, sent by a modem that is not there.
A BBS is a place where the lights stay on all night.
Press any key to continue. Or the other one.
Quote only what you answer.
This message was written at 2400 baud in spirit.

// The key inputs of the main window and their chooser on the page "Geben".

#include "app/TfrmCW.h"

#include "app/KeyInputs.h"
#include "app/KeyPicture.h"

KeyInputHub& TfrmCW::keyInputHub() { return keyInputs_->hub(); }

void TfrmCW::createKeyInputs()
{
    keyInputs_ = new KeyInputs(timers_, bus_, this);
    connect(Image1, &TKeyPicture::keyMouse, keyInputs_, &KeyInputs::mouseKey);
    keyInputs_->apply(KeyInputSettings{});
}

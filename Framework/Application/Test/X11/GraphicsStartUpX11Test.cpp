// The start-up's headers come before Xlib's, whose macros they would not
// survive.
#include "Framework/Application/Test/GraphicsStartUpCheck.h"

#include "Framework/Application/Test/X11/ApplicationX11TestSupport.h"

TEST(TGraphicsStartUpTest, StepsRunInOrderWithADisplay)
{
  ASSERT_NE(gXDisplay(), nullptr);
  GraphicsStartUpCheck::SCheckStepOrder(true);
}

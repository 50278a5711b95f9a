#include "pages/page_factory.h"

TSingleDevicePage* TPagesFactory::CreateTm30Page(const TPageContext& context) {
    Tm30 = new TfrmTM30(context, Tm30Services, context.Owner);
    return Tm30;
}

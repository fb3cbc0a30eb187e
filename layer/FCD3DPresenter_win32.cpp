#include "layer/FCD3DPresenter.h"

// Direct3D is not wired in yet: every set-up fails, so the viewport shows
// the picture by its software methods or unscaled.

struct FCD3DPresenter::State { };

FCD3DPresenter::FCD3DPresenter()
    : state(nullptr)
{
}

FCD3DPresenter::~FCD3DPresenter() = default;

bool FCD3DPresenter::direct3DAvailable()
{
    return false;
}

bool FCD3DPresenter::shaderVersions(int32_t, uint32_t&, uint32_t&)
{
    return false;
}

bool FCD3DPresenter::setUpEffect(FCWindowHandle, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

bool FCD3DPresenter::setUpTextureFilter(FCWindowHandle, int32_t, int32_t, int32_t)
{
    return false;
}

void FCD3DPresenter::setFilters(uint32_t, uint32_t) { }

void FCD3DPresenter::releaseDevice() { }

bool FCD3DPresenter::present(const FCVSurface24&, const FCRect&)
{
    return false;
}

bool FCD3DPresenter::stretch(const FCVSurface24&, const FCRect&, FCVSurface24&, const FCRect&)
{
    return false;
}

bool FCD3DPresenter::hasDevice() const
{
    return false;
}

bool FCD3DPresenter::effectPath() const
{
    return false;
}

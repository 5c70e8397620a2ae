// placeholder until the booster port lands
